#pragma once

#include "core/clock.h"

#include <QString>

namespace tolvan::devserver {

class ServerContext;

// Keeps the workspace of a server in one JSON file, so that a restarted server goes on
// with the same people, device tokens, chats and messages. The file is read once at start
// and written whole (temporary file, then rename) on the loop turn after a change and at
// shutdown. Device tokens are written only as digests; the file is readable by its owner
// only.
class StateFile {
public:
    StateFile(QString path, ServerContext& context, Clock& clock);
    ~StateFile();
    StateFile(const StateFile&) = delete;
    StateFile& operator=(const StateFile&) = delete;

    const QString& path() const { return path_; }

    // Replaces the context's workspace by the file's when the file exists. True when there
    // was no file or it was read; false with a reason when it could not be read (nothing
    // changed then).
    bool load(QString* error);
    // From now on every change of the workspace schedules a write.
    void watch();
    // A write on the next loop turn (once, however many changes come before it).
    void scheduleSave();
    // Writes now; false (and a log line) when it could not.
    bool save();

private:
    QString path_;
    ServerContext& context_;
    Clock& clock_;
    Timer pending_;
};

}  // namespace tolvan::devserver
