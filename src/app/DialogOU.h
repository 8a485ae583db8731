// The Open-URL dialog: one address field showing the current page's address.
#pragma once

#include <QDialog>
#include <string>

class CMainFrame;
class QLineEdit;

class CDialogOU : public QDialog {
    Q_OBJECT
public:
    CDialogOU(CMainFrame& frame, QWidget* parent = nullptr);

    std::string m_strUrl;
    QLineEdit* m_wndUrlEdit;

    void accept() override;
};
