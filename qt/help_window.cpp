// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/help_window.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace tavik {

HelpWindow::HelpWindow(const QString& page, QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("help"));
    setWindowTitle(tr("Tavik Help"));
    // A window beside the main window: the learner reads it while practising.
    setModal(false);
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* layout = new QVBoxLayout(this);
    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("helpText"));
    browser_->setAccessibleName(tr("User guide"));
    // Links within the guide stay here; a link to the web goes to the desktop's browser.
    browser_->setOpenLinks(true);
    browser_->setOpenExternalLinks(true);
    layout->addWidget(browser_, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton* outside =
        buttons->addButton(tr("Open in a browser"), QDialogButtonBox::ActionRole);
    outside->setObjectName(QStringLiteral("helpInBrowser"));
    connect(outside, &QPushButton::clicked, this,
            [this] { QDesktopServices::openUrl(QUrl::fromLocalFile(page_)); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(buttons);
    resize(720, 640);
    showPage(page);
}

void HelpWindow::showPage(const QString& page) {
    page_ = page;
    browser_->setSource(QUrl::fromLocalFile(page));
}

}  // namespace tavik
