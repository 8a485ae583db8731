// "出力ファイル仕様を設定する": the output folder, file names and race identifier
// layout of the index the project record's m_nOutSetIndex names.
#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "project/project_record.h"

class QAbstractButton;
class QLineEdit;
class QRadioButton;

// The platform's folder chooser. The first browse of a dialog starts with no
// folder selected; later ones at the folder chosen last.
class CFolderDialog {
public:
    CFolderDialog(const QString& title, const QString& initialFolder, QWidget* parent);
    // QDialog::Accepted with a chosen folder, QDialog::Rejected when cancelled.
    int DoModal();
    QString GetFolderPath() const { return m_strPath; }

    // Tests replace the chooser; it returns the chosen folder or an empty text.
    static std::function<QString(QWidget*, const QString& title, const QString& initial)> chooser;

private:
    QString m_strTitle;
    QString m_strInitial;
    QWidget* m_pParent;
    QString m_strPath;
};

class COutputFileDialog : public QDialog {
    Q_OBJECT
public:
    // validate checks a per-day template (showing its own message) and says
    // whether the dialog may close.
    COutputFileDialog(tessellan::ProjectRecord& project,
                      std::function<bool(const std::string& cp932Template)> validate, QWidget* parent = nullptr);

    // Tests replace the CSV file chooser; it returns the chosen path or "".
    static std::function<QString(QWidget*)> fileChooser;

    void accept() override;  // ctl::Ok

private:
    void OnBrowseFolder();   // ctl::output::BrowseFolder
    void OnBrowseFile();     // ctl::output::BrowseFile
    int Slot() const;

    tessellan::ProjectRecord& m_project;
    std::function<bool(const std::string&)> m_validate;
    QString m_strFolder;      // the folder chosen last while this dialog is open
    QString m_strRootFolder;  // root of the folder chooser; never set
    QLineEdit* m_editFolder = nullptr;   // ctl::output::Folder
    QLineEdit* m_editDay = nullptr;      // ctl::output::DayTemplate
    QLineEdit* m_editSingle = nullptr;   // ctl::output::SingleName
    QRadioButton* m_radioDay = nullptr;     // ctl::output::PerDay
    QRadioButton* m_radioSingle = nullptr;  // ctl::output::Single
    QRadioButton* m_radioFormat[6] = {};    // ctl::output::Format
};
