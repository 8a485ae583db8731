/*
 * Lets the user edit a copy of the frame's current address, read once at construction, and hands
 * the result out through Url() after OK without writing to the frame's state itself.
 */
#include "OpenAddressDialog.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ControlIds.h"
#include "MainFrame.h"
#include "QtText.h"

COpenAddressDialog::COpenAddressDialog(CMainFrame& frame, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("URL"));
    auto* layout = new QVBoxLayout(this);
    m_wndUrlEdit = new QLineEdit(this);
    m_wndUrlEdit->setObjectName(ctl::ControlName(ctl::address::Url));
    m_wndUrlEdit->setMinimumWidth(560);
    m_wndUrlEdit->setText(ToQ(frame.State().m_strCurrentUrl));
    layout->addWidget(m_wndUrlEdit);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(ctl::ControlName(ctl::Ok));
    ok->setDefault(true);
    QPushButton* cancel = buttons->addButton(QStringLiteral("キャンセル"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(ctl::ControlName(ctl::Cancel));
    // accept() is virtual, so this connection reaches the override below, which stores the text
    // before the dialog closes.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

// Takes the text as typed, with no trimming or check. Cancel goes through reject(), so Url() then
// stays empty.
void COpenAddressDialog::accept() {
    m_strUrl = FromQ(m_wndUrlEdit->text());
    QDialog::accept();
}
