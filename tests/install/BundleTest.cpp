/*
 * Checks how a bundle's folder, identifier and executable are worked out from the path of a
 * program. A table of layouts is built one by one in temporary folders, with or without an
 * Info.json, and each result is compared with paths under that folder. The end applies the same
 * questions to the running test program.
 */
#include "platform/files/Bundle.h"

#include "QtPrinters.h"
#include "platform/core/ApplicationInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace qm;

TEST(Bundle, IsFoundFromTheExecutable) {
    // The identifier expected wherever Info.json is absent, cannot be parsed, or holds none that
    // is a string, such as the number 7 below.
    const std::optional<QString> builtIn = ApplicationInfo::main().bundleIdentifier();
    const QString named = QStringLiteral("org.example.Named");
    // The paths are relative to the temporary folder. Only a "bin" directly inside an .app folder
    // leads to the bundle; otherwise the executable's own folder is the answer, as for
    // /Q.app/tools/bin.
    const struct Case {
        const char* name;
        const char* executable;
        const char* info; // Info.json of the .app folder, if any
        const char* bundle;
        std::optional<QString> identifier;
        const char* executablePath;
    } cases[] = {
        {"inside a bundle", "/Quillmark.app/bin/quillmark",
         R"({"CFBundleIdentifier": "org.example.Named", "CFBundleExecutable": "quillmark"})",
         "/Quillmark.app", named, "/Quillmark.app/bin/quillmark"},
        {"a renamed executable", "/Q.app/bin/qm", R"({"CFBundleExecutable": "qm"})", "/Q.app",
         builtIn, "/Q.app/bin/qm"},
        {"a bundle without Info.json", "/Q.app/bin/quillmark", nullptr, "/Q.app", builtIn,
         "/Q.app/bin/quillmark"},
        {"a damaged Info.json", "/Q.app/bin/quillmark", "{\"CFBundleIdentifier\": ", "/Q.app",
         builtIn, "/Q.app/bin/quillmark"},
        {"an executable name that leaves the bundle", "/Q.app/bin/quillmark",
         R"({"CFBundleExecutable": "../../../bin/sh", "CFBundleIdentifier": 7})", "/Q.app", builtIn,
         "/Q.app/bin/quillmark"},
        {"a build tree", "/build/bin/quillmark", nullptr, "/build/bin", builtIn,
         "/build/bin/quillmark"},
        {"bin deeper inside a bundle", "/Q.app/tools/bin/quillmark", nullptr, "/Q.app/tools/bin",
         builtIn, "/Q.app/tools/bin/quillmark"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir temp;
        const QString executable = temp.path() + QLatin1String(c.executable);
        // Only the folder is made, not the executable, so the lookup has to work from the path
        // alone.
        QDir().mkpath(QFileInfo(executable).absolutePath());
        if (c.info) {
            // Two levels up from the executable: /Q.app/bin/quillmark gives /Q.app/Info.json.
            QFile info(QFileInfo(QFileInfo(executable).absolutePath()).absolutePath() +
                       QStringLiteral("/Info.json"));
            ASSERT_TRUE(info.open(QIODevice::WriteOnly));
            info.write(c.info);
        }

        const Bundle bundle = Bundle::containing(executable);

        EXPECT_EQ(bundle.path(), temp.path() + QLatin1String(c.bundle));
        EXPECT_EQ(bundle.url(), QUrl::fromLocalFile(temp.path() + QLatin1String(c.bundle)));
        EXPECT_EQ(bundle.identifier(), c.identifier);
        EXPECT_EQ(bundle.executablePath(), temp.path() + QLatin1String(c.executablePath));
    }

    // This test program runs from a build tree.
    EXPECT_EQ(Bundle::main().executablePath(), QCoreApplication::applicationFilePath());
    EXPECT_EQ(Bundle::main().path(), QCoreApplication::applicationDirPath());
}
