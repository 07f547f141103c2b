// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// One window per settings file: the first program started on a tavik.ini listens on a local
// socket named after that file; a second one started on the same file asks the first to come
// to the front and ends.
//
// The socket lives in a folder only this user can write ($XDG_RUNTIME_DIR, or a folder of the
// user's own in the temporary folder), and each side checks that the other runs as the same
// user. On any doubt (a folder that others may write, a peer of another user, a name taken by
// something that is not this user's socket) the program starts normally.
#include <QObject>
#include <QString>

class QLocalServer;

namespace tavik {

// The folder for the socket: $XDG_RUNTIME_DIR when it is an absolute folder of this user's
// that nobody else may write, else <tempDir>/tavik-<uid>/ (made so when missing); empty when
// neither can be trusted.
QString privateSocketFolder(const QString& xdgRuntimeDir, const QString& tempDir);

class SingleInstance : public QObject {
    Q_OBJECT
  public:
    // `settingsPath` names the instance; the same file, however it is spelt, gives one name.
    // The socket's folder is privateSocketFolder() of this process's environment.
    explicit SingleInstance(const QString& settingsPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // true: another program of this user runs on the same settings file and has been asked to
    // come to the front. false: this one goes on (and answers later starts where it can).
    bool otherInstanceAsked();
    // The socket's full path; empty when no folder for it can be trusted.
    QString serverName() const { return name_; }

  signals:
    // A later start asked this program's window to come to the front.
    void activationRequested();

  private:
    QString name_;
    QLocalServer* server_ = nullptr;
};

}  // namespace tavik
