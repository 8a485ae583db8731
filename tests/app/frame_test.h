// The set-up the tests of the main window share: before each test the stored
// settings emptied, the file dialogs answered by the test, and a main window
// showing the race page with its messages recorded; after it the window gone
// and the dialogs the test replaced put back.
#pragma once

#include <QTemporaryDir>
#include <memory>

#include "OutputFileDialog.h"
#include "app_test_main.h"
#include "app_window_helpers.h"
#include "project_settings_driver.h"

// A test object derives from it; one that needs more set-up declares its own
// init and cleanup slots, calling StartFrame and EndFrame.
class FrameTest : public QObject {
    Q_OBJECT
protected:
    CMainFrame& F() { return *frame_; }
    // The CSV list's grid and its project settings dialog (null while closed).
    CGridCtrl& Grid() { return CsvGrid(F()); }
    QDialog* Settings() { return SettingsWindow(F()); }
    // A button of the CSV list's project settings dialog pressed; cells
    // picked in the grid, then a designation button pressed.
    void Press(int id) { PressSettingsButton(F(), id); }
    void Designate(int id, int r0, int c0, int r1, int c1) { DesignateCells(F(), id, r0, c0, r1, c1); }
    // The multi-race page of the tests (multi_race.html) in the CSV list with
    // the project settings open: every part designated as a user picks it,
    // indexes 1 and 2 on columns 3 and 4.
    void DesignateMultiRacePage() {
        Press(ctl::settings::RaceMulti);  // 複数レース
        Press(ctl::settings::CourseMulti);  // 複数競馬場
        Press(ctl::settings::UseKaiNichi);  // 回次日次使用
        Designate(ctl::settings::DesignateDate, 3, 0, 3, 0);
        Designate(ctl::settings::DesignateCourse, 4, 0, 4, 0);
        Designate(ctl::settings::DesignateKai, 4, 0, 4, 0);
        Designate(ctl::settings::DesignateNichi, 4, 0, 4, 0);
        Designate(ctl::settings::DesignateRaceNumber, 6, 0, 6, 0);
        Designate(ctl::settings::DesignateHorses, 7, 1, 15, 1);
        Press(ctl::settings::IndexCheck[0]);
        Designate(ctl::settings::IndexDesignate[0], 7, 3, 15, 3);
        Press(ctl::settings::IndexCheck[1]);
        Designate(ctl::settings::IndexDesignate[1], 7, 4, 15, 4);
        QCOMPARE(sink_->messages, std::vector<std::string>{});
    }
    // The test's own empty folder, kept until the test ends, which the
    // folder chooser of the output file dialog answers from now on.
    QString ChooseOutputFolder() {
        if (!outputFolder_) outputFolder_ = std::make_unique<QTemporaryDir>();
        const QString folder = outputFolder_->path();
        CFolderDialog::chooser = [folder](QWidget*, const QString&, const QString&) { return folder; };
        return folder;
    }

    void StartFrame() {
        ClearStoredSettings();
        answers_ = FileDialogAnswers();
        answers_.Install();
        frame_ = ShowFrameOnRacePage(FixtureUrl("race_page.html"), sink_);
        QVERIFY(frame_);
    }
    void EndFrame() {
        frame_.reset();
        CFolderDialog::chooser = savedChooser_;
        CPageDocument::askSaveChanges = savedAskSaveChanges_;
        CPageDocument::askRevert = savedAskRevert_;
        outputFolder_.reset();
    }

    std::unique_ptr<CMainFrame> frame_;
    tessellan::RecordingSink* sink_ = nullptr;
    FileDialogAnswers answers_;

private slots:
    void init() { StartFrame(); }
    void cleanup() { EndFrame(); }

private:
    std::unique_ptr<QTemporaryDir> outputFolder_;
    const decltype(CFolderDialog::chooser) savedChooser_ = CFolderDialog::chooser;
    const decltype(CPageDocument::askSaveChanges) savedAskSaveChanges_ = CPageDocument::askSaveChanges;
    const decltype(CPageDocument::askRevert) savedAskRevert_ = CPageDocument::askRevert;
};
