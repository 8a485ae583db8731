// The batch's browser (tessellan-cli --render) reads a page as the window reads
// it, through the same browser unit; pages come from a web server on the
// loopback address.
#include <QLabel>
#include <QProcess>
#include <QtTest>

#include "../cli/http_server.h"
#include "BrowserPage.h"
#include "QtText.h"
#include "app_test_main.h"
#include "app_window_helpers.h"

class TestBatchRender : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        ClearStoredSettings();
        answers_.Install();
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

    // A saved page whose bytes are UTF-8 but whose <meta> says EUC-JP: the
    // window reads the text the batch reads (the browser is given the charset
    // the bytes are in) and says so in the status bar; --render gives the same
    // lines. "表示" → "文字コード" reads the page in a charset of the user's
    // choice, and 自動 as the bytes are again.
    void mislabeledPageReadsAsInTheBatch() {
        const QString path = Fixture("mislabeled_card.html");
        const QByteArray batch = Cli({"extract", path});
        QVERIFY2(batch.contains(Cp932(QStringLiteral("2,ユキシズク,小川,12.8,"))), batch.constData());
        QCOMPARE(Cli({"extract", path, "--render"}), batch);

        tessellan::RecordingSink* sink = nullptr;
        auto frame = ShowFrameOnRacePage(FixtureUrl("mislabeled_card.html"), sink);
        QVERIFY(frame);
        QLabel* pane = frame->findChild<QLabel*>(QStringLiteral("pane_charset"));
        QVERIFY(pane);
        QTRY_COMPARE(pane->text(), QStringLiteral("文字コード: UTF-8（ページの宣言はEUC-JP）"));
        QCOMPARE(frame->BrowserView()->title(), QStringLiteral("2026年5月17日 東京競馬場 11R 出馬表"));
        QCOMPARE(frame->BrowserView()->url(), QUrl::fromLocalFile(path));
        QVERIFY(frame->Command(cmd::ViewCharsetAuto)->isChecked());
        triggerAction(frame->Command(cmd::ViewCsvList));
        QCOMPARE(QByteArray::fromStdString(frame->State().m_strCsvText), batch);
        QCOMPARE(sink->messages, std::vector<std::string>{});

        // The user's charset: the page as EUC-JP is another text.
        triggerAction(frame->Command(cmd::ViewHtml));
        QVERIFY(frame->Command(cmd::ViewCharsetEuc)->isEnabled());
        QSignalSpy loaded(frame->BrowserView(), &CBrowserView::pageLoaded);
        triggerAction(frame->Command(cmd::ViewCharsetEuc));
        QVERIFY(loaded.wait(kPageLoadTimeout));
        QTRY_COMPARE(pane->text(), QStringLiteral("文字コード: EUC-JP"));
        QVERIFY(frame->Command(cmd::ViewCharsetEuc)->isChecked());
        triggerAction(frame->Command(cmd::ViewCsvList));
        QVERIFY(QByteArray::fromStdString(frame->State().m_strCsvText) != batch);

        // 自動 again: the bytes' charset.
        triggerAction(frame->Command(cmd::ViewHtml));
        loaded.clear();
        triggerAction(frame->Command(cmd::ViewCharsetAuto));
        QVERIFY(loaded.wait(kPageLoadTimeout));
        QTRY_COMPARE(pane->text(), QStringLiteral("文字コード: UTF-8（ページの宣言はEUC-JP）"));
        triggerAction(frame->Command(cmd::ViewCsvList));
        QCOMPARE(QByteArray::fromStdString(frame->State().m_strCsvText), batch);

        // A page whose declaration its bytes bear out is read as it declares.
        triggerAction(frame->Command(cmd::ViewHtml));
        QVERIFY(OpenPageFile(*frame, answers_, Fixture("race_page.html")));
        QTRY_COMPARE(pane->text(), QStringLiteral("文字コード: UTF-8"));
        QVERIFY(frame->Command(cmd::ViewCharsetAuto)->isChecked());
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
    static QByteArray Cp932(const QString& text) { return QByteArray::fromStdString(FromQ(text)); }

    FileDialogAnswers answers_;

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
