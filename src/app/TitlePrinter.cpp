#include "app/TitlePrinter.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace qm {
namespace {

Settings::Environment readOnly(Settings::Environment environment) {
    environment.readOnly = true;
    return environment;
}

} // namespace

TitlePrinter::TitlePrinter(Settings::Environment environment)
    : settings_(readOnly(std::move(environment))) {}

QString TitlePrinter::text() const {
    return settings_.barLabel() + u'\n';
}

QString TitlePrinter::json() const {
    const bool counting = settings_.startDate().has_value();
    const QString tooltip =
        counting ? settings_.sinceText() + u'\n' + settings_.breakdown() : QString();
    const QJsonObject object{
        {QStringLiteral("text"), settings_.barLabel()},
        {QStringLiteral("tooltip"), tooltip},
        {QStringLiteral("class"), counting ? QStringLiteral("counting") : QStringLiteral("unset")},
    };
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

} // namespace qm
