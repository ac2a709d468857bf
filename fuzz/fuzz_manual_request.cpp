// The document path of a request to the manual server, resolved as the server resolves it: the
// answer must be a regular file inside the served folder, whatever the path holds (dot segments,
// symbolic links out of the folder, queries, NUL bytes). The folder is made once per run.
#include "app/services/manual_server.h"
#include "fuzz_support.h"

#include <QDir>
#include <filesystem>

using namespace lumora;

namespace {

const app::TManualServer& Server() {
    static app::TManualServer server;
    static const bool started = [] {
        const QString root = fuzz::WorkDir().filePath(QStringLiteral("site/manual"));
        QDir().mkpath(root + QStringLiteral("/guide/pictures"));
        QDir().mkpath(root + QStringLiteral("/empty"));
        for (const char* name : {"index.html", "guide/index.html", "guide/page.html",
                                 "guide/pictures/a.png", "style.css", "script.js"})
            fuzz::InputFile(QStringLiteral("site/manual/") + QLatin1String(name),
                            reinterpret_cast<const uint8_t*>("x"), 1);
        fuzz::InputFile(QStringLiteral("site/secret.txt"), reinterpret_cast<const uint8_t*>("s"),
                        1);
        std::filesystem::create_symlink("../secret.txt", (root + "/out.txt").toStdString());
        std::filesystem::create_symlink("..", (root + "/up").toStdString());
        std::filesystem::create_symlink("guide", (root + "/inner").toStdString());
        return server.Start(root);
    }();
    if (!started)
        std::abort();
    return server;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const app::TManualServer& server = Server();
    const std::string_view document(reinterpret_cast<const char*>(data), size);
    const std::optional<std::string> file = server.ResolvePath(document);
    if (!file)
        return 0;
    const QString root = QFileInfo(server.Root()).canonicalFilePath() + u'/';
    const QString path = QFile::decodeName(file->c_str());
    if (!path.startsWith(root) || !QFileInfo(path).isFile() ||
        QFileInfo(path).canonicalFilePath() != path)
        std::abort(); // a file outside the served folder, or not a file
    app::MimeTypeOf(path);
    return 0;
}
