#pragma once

#include "core/json.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tolvan::devserver {

// What tests asked the server to do wrong, and what the server received. Only consulted
// when the server runs with --test.
class ControlPanel {
public:
    ControlPanel();
    ~ControlPanel();

    struct Failure {
        int status = 500;
        QByteArray body;  // JSON text to answer with
    };

    // A rule's path is matched exactly, or as a prefix when it ends in "*". An empty
    // method matches every method.
    void failNext(const QString& path, const QString& method, int count, int status, QByteArray body);
    void delayNext(const QString& path, const QString& method, int count, int64_t ms);
    // Consume one matching rule each (counts go down by one).
    std::optional<Failure> takeFailure(const QString& path, const QByteArray& method);
    int64_t takeDelay(const QString& path, const QByteArray& method);

    // The log of what came in.
    void recordRequest(const QByteArray& method, const QString& path, const QString& query,
                       const QByteArray& contentType, const QByteArray& body);
    void recordFrame(const std::string& userId, const std::string& text, bool stalled);
    // The requests of a route being answered now (arrived, answer not written yet, delays
    // included), and the most there ever were at once since the last reset. A route is its
    // method and pattern ("DELETE /api/chats/<chatId>/messages/<messageId>").
    void requestStarted(const QString& route);
    void requestEnded(const QString& route);
    // {"requests": [...], "frames": [...], "inFlight": {route: {"now": n, "max": m}}}
    Json received() const;

    bool refuseSockets = false;

    // Forgets every rule and the log, and accepts sockets again.
    void reset();

private:
    struct Rule {
        QString path;
        QString method;
        int remaining = 0;
        int64_t delayMs = 0;
        Failure failure;
    };
    static bool matches(const Rule& rule, const QString& path, const QByteArray& method);

    std::vector<Rule> failures_;
    std::vector<Rule> delays_;
    std::vector<Json> requests_;
    std::vector<Json> frames_;
    struct InFlight {
        int now = 0;
        int max = 0;
    };
    std::map<QString, InFlight> inFlight_;
};

}  // namespace tolvan::devserver
