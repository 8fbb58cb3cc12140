// Whether a proxy the user set up could carry the update check where no route
// of the machine's own reaches the feed.
#include "platform/net/ProxySettings.h"

#include "TempDir.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace qm;

namespace {

// GNOME's settings live in this process only: a test never reads the user's.
const bool inMemorySettings = qputenv("GSETTINGS_BACKEND", "memory");

struct Env {
    const char* https;
    const char* all;
    const char* noProxy;
};

// Every proxy variable the lookup reads, set for the life of the object.
struct ProxyEnvironment {
    std::vector<std::unique_ptr<test::ScopedEnv>> vars;
    explicit ProxyEnvironment(const Env& env) {
        for (const auto& [name, value] :
             {std::pair{"https_proxy", env.https}, std::pair{"HTTPS_PROXY", ""},
              std::pair{"all_proxy", env.all}, std::pair{"ALL_PROXY", ""},
              std::pair{"no_proxy", env.noProxy}, std::pair{"NO_PROXY", ""}})
            vars.push_back(std::make_unique<test::ScopedEnv>(name, QByteArray(value)));
    }
};

TEST(ProxySettings, TheEnvironmentCarriesWhatNoProxyDoesNotExempt) {
    const struct {
        Env env;
        const char* host;
        bool carries;
    } cases[] = {
        {{"", "", ""}, "updates.quillmark.app", false},
        {{"http://proxy.corp:3128", "", ""}, "updates.quillmark.app", true},
        {{"", "socks5://127.0.0.1:1080", ""}, "updates.quillmark.app", true},
        {{"http://proxy.corp:3128", "", "*"}, "updates.quillmark.app", false},
        {{"http://proxy.corp:3128", "", "localhost, quillmark.app"},
         "updates.quillmark.app",
         false},
        {{"http://proxy.corp:3128", "", ".Quillmark.app"}, "updates.quillmark.app", false},
        {{"http://proxy.corp:3128", "", "updates.quillmark.app"}, "updates.quillmark.app", false},
        // A suffix must end at a dot: "mark.app" is another domain.
        {{"http://proxy.corp:3128", "", "mark.app,,"}, "updates.quillmark.app", true},
        {{"   ", "", ""}, "updates.quillmark.app", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.env.https) + " | " + c.env.all + " | " + c.env.noProxy);
        const ProxyEnvironment env(c.env);
        EXPECT_EQ(ProxySettings::environmentCarries(QString::fromLatin1(c.host)), c.carries);
    }
}

TEST(ProxySettings, KdesProxyTypeCountsUnlessItIsDirect) {
    ASSERT_TRUE(inMemorySettings);
    const ProxyEnvironment none({"", "", ""});
    const test::TempConfigHome config;
    const QString host = QStringLiteral("updates.quillmark.app");
    EXPECT_FALSE(ProxySettings::mayCarry(host)) << "no settings at all";
    for (const auto& [type, carries] :
         {std::pair{0, false}, std::pair{1, true}, std::pair{2, true}, std::pair{3, true}}) {
        SCOPED_TRACE(type);
        QFile file(config.path() + QStringLiteral("/kioslaverc"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Proxy Settings]\nNoProxyFor=localhost,127.0.0.1\nProxyType=" +
                   QByteArray::number(type) + "\nhttpsProxy=http://proxy.corp 3128\n");
        file.close();
        EXPECT_EQ(ProxySettings::mayCarry(host), carries);
    }
}

} // namespace
