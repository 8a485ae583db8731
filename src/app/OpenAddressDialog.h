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

    // The address the dialog was closed with (OK); code page 932.
    const std::string& Url() const { return m_strUrl; }

    void accept() override;

private:
    std::string m_strUrl;
    QLineEdit* m_wndUrlEdit;
};
