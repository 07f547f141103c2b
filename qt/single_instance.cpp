// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>

namespace tavik {
namespace {

constexpr int kWaitMs = 1000;
constexpr char kRaise[] = "raise\n";

// The file's canonical path where it exists, else its absolute one (the program may run
// before its settings were ever saved).
QString canonicalPath(const QString& path) {
    const QFileInfo info(path);
    QString canonical = info.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : QDir(folder).filePath(info.fileName());
}

}  // namespace

SingleInstance::SingleInstance(const QString& settingsPath, QObject* parent) : QObject(parent) {
    const QByteArray hash =
        QCryptographicHash::hash(canonicalPath(settingsPath).toUtf8(), QCryptographicHash::Sha256);
    // Local socket names are per user in the runtime folder; the hash keeps them short.
    name_ = QStringLiteral("tavik-") + QString::fromLatin1(hash.toHex().left(32));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::otherInstanceAsked() {
    {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(kWaitMs)) {
            socket.write(kRaise);
            socket.waitForBytesWritten(kWaitMs);
            socket.disconnectFromServer();
            return true;
        }
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        // A socket left behind by a program that ended without closing it: nobody answered.
        QLocalServer::removeServer(name_);
        server_->listen(name_);
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains('\n')) emit activationRequested();
            });
        }
    });
    return false;
}

}  // namespace tavik
