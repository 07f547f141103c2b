// SPDX-License-Identifier: GPL-3.0-or-later
#include "qt/single_instance.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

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

// A real folder (not a link) owned by this user that nobody else may write.
bool isPrivateFolder(const QString& dir) {
    struct stat info {};
    return ::lstat(QFile::encodeName(dir).constData(), &info) == 0 && S_ISDIR(info.st_mode) &&
           info.st_uid == ::getuid() && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

// Whether the other end of a connected local socket runs as this user.
bool peerIsThisUser(qintptr descriptor) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return descriptor >= 0 &&
           ::getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 &&
           size == sizeof peer && peer.uid == ::getuid();
}

// What is at the socket's name: nothing, a socket of this user's, or anything else.
enum class AtName { Nothing, OwnSocket, Other };
AtName atName(const QString& path) {
    struct stat info {};
    if (::lstat(QFile::encodeName(path).constData(), &info) != 0) return AtName::Nothing;
    return S_ISSOCK(info.st_mode) && info.st_uid == ::getuid() ? AtName::OwnSocket : AtName::Other;
}

}  // namespace

QString privateSocketFolder(const QString& xdgRuntimeDir, const QString& tempDir) {
    if (xdgRuntimeDir.startsWith('/') && isPrivateFolder(xdgRuntimeDir)) return xdgRuntimeDir;
    if (tempDir.isEmpty()) return {};
    const QString own = QDir(tempDir).filePath(QStringLiteral("tavik-%1").arg(::getuid()));
    // mkdir() never follows a link or takes over a name someone else made first.
    ::mkdir(QFile::encodeName(own).constData(), 0700);
    return isPrivateFolder(own) ? own : QString();
}

SingleInstance::SingleInstance(const QString& settingsPath, QObject* parent) : QObject(parent) {
    const QString folder =
        privateSocketFolder(qEnvironmentVariable("XDG_RUNTIME_DIR"), QDir::tempPath());
    if (folder.isEmpty()) return;
    const QByteArray hash =
        QCryptographicHash::hash(canonicalPath(settingsPath).toUtf8(), QCryptographicHash::Sha256);
    // The hash keeps the name short: a socket's path has room for about a hundred bytes.
    name_ = QDir(folder).filePath(QStringLiteral("tavik-") +
                                  QString::fromLatin1(hash.toHex().left(32)));
}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::otherInstanceAsked() {
    if (name_.isEmpty()) return false;
    const AtName found = atName(name_);
    if (found == AtName::Other) return false;  // not ours to use or to remove
    if (found == AtName::OwnSocket) {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(kWaitMs)) {
            // Only a program of this user is asked, and only it can make this one end.
            if (!peerIsThisUser(socket.socketDescriptor())) return false;
            socket.write(kRaise);
            socket.waitForBytesWritten(kWaitMs);
            socket.disconnectFromServer();
            return true;
        }
        // A socket left behind by a program that ended without closing it: nobody answered.
        QLocalServer::removeServer(name_);
    }
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* peer = server_->nextPendingConnection()) {
            if (!peerIsThisUser(peer->socketDescriptor())) {
                peer->abort();
                peer->deleteLater();
                continue;
            }
            connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
            connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
                if (peer->readAll().contains('\n')) emit activationRequested();
            });
        }
    });
    return false;
}

}  // namespace tavik
