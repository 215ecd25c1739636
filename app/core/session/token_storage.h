#pragma once

#include <QString>
#include <qcoro/qcorotask.h>

#include <optional>

namespace tolvan {

// Where the session values (device token, user id, user name) are kept between runs.
class TokenStorage {
public:
    virtual ~TokenStorage() = default;

    // The stored value of a name, or nothing.
    virtual QCoro::Task<std::optional<QString>> read(QString name) = 0;
    virtual QCoro::Task<void> write(QString name, QString value) = 0;
    // Removes everything the storage holds.
    virtual QCoro::Task<void> deleteAll() = 0;
    // True when what it is given lives only until the program ends (no way to keep it
    // protected on this system): the next start begins without a session.
    virtual bool soloEnMemoria() const { return false; }

    // The storage of the running platform: the program's preferences under "tolvan_" keys,
    // each value protected for the current operating-system user.
    static TokenStorage& platform();
};

}  // namespace tolvan
