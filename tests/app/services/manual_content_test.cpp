// The shipped manual: every page is reachable from the contents, every link and picture it
// names exists, and every picture is used.
#include "app/services/manual_server.h"
#include "gtest_qt.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>
#include <httplib.h>

namespace {

// If LUMORA_SOURCE_DIR is unset, this yields "/docs/manual/", so the page count check below fails.
QString ManualDir() {
    return qEnvironmentVariable("LUMORA_SOURCE_DIR") + "/docs/manual/";
}

QString Read(const QString& file) {
    QFile f(file);
    // An unreadable file reads as an empty string, so its checks fail instead of stopping the
    // test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

TEST(ManualContent, LinksAndPicturesResolve) {
    const QDir dir(ManualDir());
    const QStringList pages = dir.entryList({"*.html"}, QDir::Files);
    // At least ten pages keeps a wrong or empty folder from passing with nothing checked.
    ASSERT_GE(pages.size(), 10);
    const QString index = Read(ManualDir() + "index.html");
    QSet<QString> usedPictures;
    // Captures the target before any fragment: href="intro.html#top" gives "intro.html";
    // href="#top" does not match at all.
    static const QRegularExpression link(R"((?:href|src)="([^"#]+)(?:#[^"]*)?")");
    for (const QString& page : pages) {
        SCOPED_TRACE(page.toStdString());
        if (page != "index.html")
            EXPECT_TRUE(index.contains("href=\"" + page + "\"")) << "not in the contents";
        const QString html = Read(ManualDir() + page);
        EXPECT_TRUE(html.contains("<title>")) << "no title";
        for (auto it = link.globalMatch(html); it.hasNext();) {
            const QString target = it.next().captured(1);
            // External links are skipped. Other targets are checked against the manual folder, not
            // the page's own folder.
            if (target.startsWith("http://") || target.startsWith("https://"))
                continue;
            EXPECT_TRUE(QFile::exists(ManualDir() + target)) << target.toStdString();
            // mid(7) drops "images/" so names compare with the folder listing:
            // "images/main-window.png" becomes "main-window.png".
            if (target.startsWith("images/"))
                usedPictures << target.mid(7);
        }
    }
    // Every file in images must have been named by some page.
    for (const QString& picture : QDir(ManualDir() + "images").entryList(QDir::Files))
        EXPECT_TRUE(usedPictures.contains(picture)) << picture.toStdString() << " is unused";
}

TEST(ManualContent, ServedByTheManualServer) {
    lumora::app::TManualServer server;
    ASSERT_TRUE(server.Start(ManualDir()));
    httplib::Client client("127.0.0.1", server.Port());
    const auto front = client.Get("/");
    ASSERT_TRUE(front);
    EXPECT_EQ(front->status, 200);
    EXPECT_NE(front->body.find("Lumora User Manual"), std::string::npos);
    const auto css = client.Get("/style.css");
    ASSERT_TRUE(css);
    // get_header_value gives an empty string when the header is absent, so a missing type fails
    // here.
    EXPECT_EQ(css->get_header_value("Content-Type"), "text/css; charset=utf-8");
    const auto picture = client.Get("/images/main-window.png");
    ASSERT_TRUE(picture);
    EXPECT_EQ(picture->get_header_value("Content-Type"), "image/png");
}

} // namespace
