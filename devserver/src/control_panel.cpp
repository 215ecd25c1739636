/*
 * Holds the rules tests set for coming requests and the record of what the server received.
 * failNext and delayNext queue rules; takeFailure and takeDelay use them up one request at a time,
 * from separate queues. The record functions fill two capped logs, and received copies them out
 * with the in-flight counts. requestStarted and requestEnded must be called in pairs with the same
 * route, or its count stays too high.
 */
#include "control_panel.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace tolvan::devserver {
namespace {

constexpr qsizetype kMaxLoggedBody = 16 * 1024;
constexpr size_t kMaxLogEntries = 5000;

Json bodyForLog(const QByteArray& contentType, const QByteArray& body) {
    if (body.isEmpty()) return nullptr;
    if (contentType.startsWith("application/json")) {
        // JSON is kept parsed whatever its size. A body that does not parse falls to the text rule
        // below, so 16384 bytes of broken JSON are logged as text and 16385 are not.
        if (auto parsed = tryParseJsonBytes(body)) return *parsed;
    }
    if (body.size() <= kMaxLoggedBody && !contentType.startsWith("multipart/")) {
        return QString::fromUtf8(body).toStdString();
    }
    return nullptr;  // large or binary bodies are summarised by "bodySize"
}

template <typename T>
void capped(std::vector<T>& log, T entry) {
    // The oldest entry makes room, so a log stays at 5000 entries at most; requests and frames are
    // capped separately.
    if (log.size() >= kMaxLogEntries) log.erase(log.begin());
    log.push_back(std::move(entry));
}

}  // namespace

ControlPanel::ControlPanel() = default;
ControlPanel::~ControlPanel() = default;

bool ControlPanel::matches(const Rule& rule, const QString& path, const QByteArray& method) {
    if (!rule.method.isEmpty() && rule.method.compare(QString::fromLatin1(method), Qt::CaseInsensitive) != 0)
        return false;
    if (rule.path.endsWith(u'*')) return path.startsWith(rule.path.chopped(1));
    return rule.path == path;
}

void ControlPanel::failNext(const QString& path, const QString& method, int count, int status, QByteArray body) {
    Rule rule;
    rule.path = path;
    rule.method = method;
    // Has to be at least 1, which the control handlers check: a rule with 0 would still be used
    // once, as the count is tested only after a match.
    rule.remaining = count;
    rule.failure = Failure{status, std::move(body)};
    failures_.push_back(std::move(rule));
}

void ControlPanel::delayNext(const QString& path, const QString& method, int count, int64_t ms) {
    Rule rule;
    rule.path = path;
    rule.method = method;
    rule.remaining = count;
    rule.delayMs = ms;
    delays_.push_back(std::move(rule));
}

std::optional<ControlPanel::Failure> ControlPanel::takeFailure(const QString& path, const QByteArray& method) {
    for (auto it = failures_.begin(); it != failures_.end(); ++it) {
        if (!matches(*it, path, method)) continue;
        // Copied out first because the erase destroys the rule. The oldest matching rule wins and
        // later ones wait: with 2 remaining, the first request leaves 1 and the second removes the
        // rule.
        Failure failure = it->failure;
        if (--it->remaining <= 0) failures_.erase(it);
        return failure;
    }
    return std::nullopt;
}

int64_t ControlPanel::takeDelay(const QString& path, const QByteArray& method) {
    for (auto it = delays_.begin(); it != delays_.end(); ++it) {
        if (!matches(*it, path, method)) continue;
        const int64_t ms = it->delayMs;
        if (--it->remaining <= 0) delays_.erase(it);
        return ms;
    }
    // Means no rule matched; a rule of 0 ms gives the same value but is used up.
    return 0;
}

void ControlPanel::recordRequest(const QByteArray& method, const QString& path, const QString& query,
                                 const QByteArray& contentType, const QByteArray& body) {
    Json entry = {{"method", method.toStdString()}, {"path", path.toStdString()}};
    if (!query.isEmpty()) entry["query"] = query.toStdString();
    if (!contentType.isEmpty()) entry["contentType"] = contentType.toStdString();
    entry["bodySize"] = body.size();
    entry["body"] = bodyForLog(contentType, body);
    capped(requests_, std::move(entry));
}

void ControlPanel::recordFrame(const std::string& userId, const std::string& text, bool stalled) {
    Json entry = {{"userId", userId}};
    if (auto parsed = tryParseJson(text)) {
        entry["frame"] = *parsed;
    } else {
        entry["text"] = text;
    }
    if (stalled) entry["stalled"] = true;
    capped(frames_, std::move(entry));
}

void ControlPanel::requestStarted(const QString& route) {
    InFlight& f = inFlight_[route];
    // Counts the new request before taking the peak: two starts and one end leave now at 1 and max
    // at 2.
    f.max = std::max(f.max, ++f.now);
}

void ControlPanel::requestEnded(const QString& route) {
    const auto it = inFlight_.find(route);
    // An end without a start is ignored, so the count does not go below zero.
    if (it != inFlight_.end() && it->second.now > 0) --it->second.now;
}

Json ControlPanel::received() const {
    Json out = Json::object();
    out["requests"] = Json(requests_);
    out["frames"] = Json(frames_);
    Json inFlight = Json::object();
    for (const auto& [route, f] : inFlight_) inFlight[route.toStdString()] = Json{{"now", f.now}, {"max", f.max}};
    out["inFlight"] = std::move(inFlight);
    return out;
}

// The peak of each route starts again from what is still running: now 2 and max 7 become 2 and 2.
void ControlPanel::reset() {
    failures_.clear();
    delays_.clear();
    requests_.clear();
    frames_.clear();
    // Requests still being answered stay counted, so that their end finds them.
    for (auto& [route, f] : inFlight_) f.max = f.now;
    refuseSockets = false;
}

}  // namespace tolvan::devserver
