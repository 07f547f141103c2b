// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// The user guide in a window of the program: the help page is HTML beside the program, so it is
// shown here, with its links, whether or not the desktop has a browser.
#include <QDialog>
#include <QString>

class QTextBrowser;

namespace tavik {

class HelpWindow : public QDialog {
    Q_OBJECT
  public:
    HelpWindow(const QString& page, QWidget* parent);
    QTextBrowser* browser() const { return browser_; }
    // Shows `page` (another language's, say) in the window already open.
    void showPage(const QString& page);

  private:
    QTextBrowser* browser_;
    QString page_;
};

}  // namespace tavik
