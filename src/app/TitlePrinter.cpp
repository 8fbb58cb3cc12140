/*
 * Formats the counter's title for status bars, as plain text or as one line of JSON. Both forms
 * share title(), so an offered version marks them alike.
 */
#include "app/TitlePrinter.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>

namespace qm {
namespace {

// The flag is set on the copy before settings_ is built from it, so Settings is read-only from its
// construction on.
Settings::Environment readOnly(Settings::Environment environment) {
    environment.readOnly = true;
    return environment;
}

} // namespace

TitlePrinter::TitlePrinter(Settings::Environment environment, QString offeredVersion)
    : settings_(readOnly(std::move(environment))), offeredVersion_(std::move(offeredVersion)) {}

QString TitlePrinter::title() const {
    if (offeredVersion_.isEmpty())
        return settings_.barLabel();
    return settings_.barLabel() + QStringLiteral(" \u25CF");
}

QString TitlePrinter::text() const {
    return title() + u'\n';
}

QString TitlePrinter::json() const {
    const bool counting = settings_.startDate().has_value();
    QString tooltip = counting ? settings_.sinceText() + u'\n' + settings_.breakdown() : QString();
    // The line break goes in only after other text: without a start date the tooltip is the offer
    // line alone, and without an offer too it is empty.
    if (!offeredVersion_.isEmpty())
        tooltip += (tooltip.isEmpty() ? QString() : QStringLiteral("\n")) +
                   QCoreApplication::translate("qm::UpdateStatusView", "Version %1 is available")
                       .arg(offeredVersion_);
    const QJsonObject object{
        {QStringLiteral("text"), title()},
        {QStringLiteral("tooltip"), tooltip},
        {QStringLiteral("class"), counting ? QStringLiteral("counting") : QStringLiteral("unset")},
    };
    // Compact output escapes the tooltip's line breaks, so the closing newline is the only real
    // one.
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)) + u'\n';
}

} // namespace qm
