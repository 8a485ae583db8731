/*
 * Lays out one dialog in its constructor: the program icon at the left, two lines of text beside
 * it and an OK button at the right whose click accepts the dialog.
 */
#include "AboutDlg.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "AppIcons.h"
#include "ControlIds.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("バージョン情報 Tessellan"));
    auto* layout = new QGridLayout(this);
    auto* icon = new QLabel(this);
    icon->setPixmap(MakeAppIcon().pixmap(32, 32));
    layout->addWidget(icon, 0, 0, 2, 1, Qt::AlignTop);
    auto* title = new QLabel(QStringLiteral("HTML to CSV ( for TARGET )"), this);
    // TESSELLAN_VERSION has to be a string literal, since it is joined to the text at compile
    // time.
    auto* version = new QLabel(QStringLiteral("Tessellan Version " TESSELLAN_VERSION), this);
    version->setTextFormat(Qt::PlainText);
    layout->addWidget(title, 0, 1);
    layout->addWidget(version, 1, 1);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(ctl::ControlName(ctl::Ok));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    layout->addWidget(ok, 0, 2, Qt::AlignTop);
    layout->setColumnStretch(1, 1);
    layout->setHorizontalSpacing(16);
    setMinimumWidth(350);
}
