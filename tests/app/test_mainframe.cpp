#include <QtTest>

#include "MainFrame.h"

class TestMainFrame : public QObject {
    Q_OBJECT
private slots:
    void opensAndClosesWithItsCaption() {
        CMainFrame frame;
        frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frame));
        QCOMPARE(frame.windowTitle(), QStringLiteral("Tessellan"));
        QVERIFY(frame.close());
    }
};

QTEST_MAIN(TestMainFrame)
#include "test_mainframe.moc"
