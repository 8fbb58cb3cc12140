#include "platform/system/ProcessLauncher.h"

#include "platform/files/Bundle.h"

#include <QDir>
#include <QProcess>

namespace qm {

void ProcessLauncher::openApplication(const QUrl& url,
                                      std::function<void(bool launched)> completion) {
    bool launched = false;
    if (url.isLocalFile() && QDir::isAbsolutePath(url.toLocalFile())) {
        // An absolute path, so nothing is looked up in PATH. A new instance takes
        // over from one that runs.
        const QString executable = Bundle::at(url.toLocalFile()).executablePath();
        launched =
            QProcess::startDetached(executable, {QStringLiteral("--replace")}, QDir::rootPath());
    }
    if (completion)
        completion(launched);
}

} // namespace qm
