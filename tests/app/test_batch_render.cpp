// The batch's browser (tessellan-cli --render) reads a page as the window reads
// it, through the same browser unit; pages come from a web server on the
// loopback address.
#include <QProcess>
#include <QtTest>

#include "../cli/http_server.h"
#include "BrowserPage.h"
#include "app_test_main.h"
#include "app_window_helpers.h"

class TestBatchRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ClearStoredSettings();
        server_ = std::make_unique<TestHttpServer>(TESSELLAN_FIXTURES);
        QVERIFY(server_->Ok());
    }

    void cleanupTestCase() { server_.reset(); }

    // A horse table built by the page's script: the window's CSV list and the
    // batch's, byte for byte; without the browser the table is not there.
    void scriptBuiltTableReadsAlikeInWindowAndBatch() {
        const std::string url = server_->Url("/web/script_race.html");
        tessellan::RecordingSink* sink = nullptr;
        auto frame = ShowFrameOnRacePage(QString::fromStdString(url), sink);
        QVERIFY(frame);
        triggerAction(frame->Command(cmd::ViewCsvList));
        const QByteArray window = QByteArray::fromStdString(frame->State().m_strCsvText);
        QVERIFY2(window.contains("ミナトカゼ,64"), window.constData());

        const QByteArray batch = Cli({"extract", QString::fromStdString(url), "--render"});
        QCOMPARE(batch, window);
        const QByteArray bytesOnly = Cli({"extract", QString::fromStdString(url)});
        QVERIFY(!bytesOnly.contains("ミナトカゼ"));
    }

    // Pages the browser cannot have are reported like those fetched without it.
    void unreachablePagesAreReported() {
        const struct {
            const char* path;
            const char* timeout;
            const char* message;
        } cases[] = {
            {"/missing.html", "30", "HTTP status 404"},
            {"/never", "1", "no answer within 1 s (--timeout)"},
        };
        for (const auto& c : cases) {
            const QString url = QString::fromStdString(server_->Url(c.path));
            QProcess p;
            p.start(QStringLiteral(TESSELLAN_CLI), {QStringLiteral("extract"), url, QStringLiteral("--render"),
                                                    QStringLiteral("--timeout"), QLatin1String(c.timeout)});
            QVERIFY(p.waitForFinished(120000));
            QCOMPARE(p.exitCode(), 1);
            QCOMPARE(QString::fromUtf8(p.readAllStandardError()), url + QStringLiteral(": ") + QLatin1String(c.message) + QLatin1Char('\n'));
        }
    }

    // Elements the style sheets hide are marked in the serialised document only
    // when asked; the element hidden by its own attribute is left to the extraction.
    void styleHiddenElementsAreMarkedWhenAsked() {
        tessellan::browser::HeadlessPage page;
        int status = 0;
        QString error;
        const QUrl url(QString::fromStdString(server_->Url("/web/style_hidden.html")));
        QCOMPARE(page.Load(url, kPageLoadTimeout, status, error), tessellan::browser::HeadlessPage::Outcome::Loaded);

        QString plain;
        QVERIFY(tessellan::browser::SerialiseDocument(page.Page(), plain, kPageLoadTimeout, false));
        QVERIFY(plain.contains(u"トリケシ"));
        QVERIFY(!plain.contains(u"data-tessellan-hidden"));

        QString marked;
        QVERIFY(tessellan::browser::SerialiseDocument(page.Page(), marked, kPageLoadTimeout, true));
        QVERIFY2(marked.contains(u"<tr class=\"scratched\" data-tessellan-hidden=\"\">"), qPrintable(marked));
        QVERIFY(marked.contains(u"<p class=\"muted\" data-tessellan-hidden=\"\">"));
        QVERIFY(marked.contains(u"<p hidden=\"\" data-tessellan-hidden=\"\">"));
        QCOMPARE(marked.count(u"<tr data-tessellan-hidden"), 0);
        QCOMPARE(marked.count(u"<td data-tessellan-hidden"), 0);
    }

private:
    // tessellan-cli's standard output; its standard error must stay empty.
    QByteArray Cli(const QStringList& args) {
        QProcess p;
        p.start(QStringLiteral(TESSELLAN_CLI), args);
        if (!p.waitForFinished(120000)) return "<no end>";
        const QByteArray err = p.readAllStandardError();
        if (p.exitCode() != 0 || !err.isEmpty()) return "<failed> " + err;
        return p.readAllStandardOutput();
    }

    std::unique_ptr<TestHttpServer> server_;
};

TESSELLAN_APP_TEST_MAIN(TestBatchRender)
#include "test_batch_render.moc"
