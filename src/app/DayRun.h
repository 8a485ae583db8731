// "このページから一日分を実行": the current project applied to the page shown
// and the pages of its day (readings/day_pages.h), each loaded in the
// background in a browser page of its own, while a progress dialog shows the
// pages and races and can stop the run between two pages. The view stays on
// the page shown; the window's project is not changed.
#pragma once

#include <QObject>
#include <QPointer>
#include <QProgressDialog>
#include <string>

#include "output/day_result.h"

class CMainFrame;

class CDayRun : public QObject {
    Q_OBJECT
public:
    explicit CDayRun(CMainFrame& frame) : frame_(frame) {}

    // Runs the day from the page the browser view shows; at the end the
    // result strip and the status bar tell what was written and refused.
    void Run();

    // The progress dialog while a run goes on (null otherwise).
    QProgressDialog* Dialog() const { return dialog_; }
    // What the last run did.
    const tessellan::DayRunResult& Result() const { return result_; }

    // The most pages of one day.
    static constexpr int kMaxPages = 48;

signals:
    // A page was taken up: pagesDone of pagesKnown so far.
    void pageDone(int pagesDone, int pagesKnown);

private:
    CMainFrame& frame_;
    QPointer<QProgressDialog> dialog_;
    tessellan::DayRunResult result_;
};
