// The Open-URL dialog: one address field showing the current page's address.
#pragma once

#include <QDialog>
#include <string>

class CMainFrame;
class QLineEdit;

class COpenAddressDialog : public QDialog {
    Q_OBJECT
public:
    COpenAddressDialog(CMainFrame& frame, QWidget* parent = nullptr);

    std::string m_strUrl;
    QLineEdit* m_wndUrlEdit;

    void accept() override;
};
