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
};
