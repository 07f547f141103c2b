// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per settings file: the first program started on a tavik.ini listens on a local
// socket named after that file; a second one started on the same file asks the first to come
// to the front and ends.
#include <QObject>
#include <QString>

class QLocalServer;

namespace tavik {

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `settingsPath` names the instance; the same file, however it is spelt, gives one name.
    explicit SingleInstance(const QString& settingsPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: another program runs on the same settings file and has been asked to come to the
    // front. false: this one is now the one that answers.
    bool otherInstanceAsked();
    QString serverName() const { return name_; }

  signals:
    // A later start asked this program's window to come to the front.
    void activationRequested();

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tavik
