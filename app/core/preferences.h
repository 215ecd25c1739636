#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>

class QSettings;

namespace tolvan {

// The program's key-value preferences, kept in one INI file through QSettings.
//
// Each value keeps its type (text, integer, real, boolean, list of texts): a getter of
// another type than the stored one gives nothing. Keys may hold dots but never slashes
// or backslashes (QSettings would read them as groups); such a key is refused with
// std::invalid_argument.
class Preferences {
public:
    // Preferences stored in the given INI file (created on first write).
    explicit Preferences(const QString& filePath);
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    // The process-wide preferences. Until setShared is called they live in the
    // application's configuration folder.
    static Preferences& shared();
    // Replaces the process-wide preferences (start-up and tests).
    static void setShared(std::unique_ptr<Preferences> preferences);

    QString filePath() const;
    QStringList keys() const;
    bool contains(const QString& key) const;

    std::optional<QString> getString(const QString& key) const;
    std::optional<int64_t> getInt(const QString& key) const;
    std::optional<double> getDouble(const QString& key) const;  // integers read as reals too
    std::optional<bool> getBool(const QString& key) const;
    std::optional<QStringList> getStringList(const QString& key) const;

    void setString(const QString& key, const QString& value);
    void setInt(const QString& key, int64_t value);
    void setDouble(const QString& key, double value);
    void setBool(const QString& key, bool value);
    void setStringList(const QString& key, const QStringList& value);

    void remove(const QString& key);
    // Removes every key that begins with the prefix.
    void removeWithPrefix(const QString& prefix);
    // Writes pending changes and reads what other processes wrote.
    void reload();

private:
    void write(const QString& key, const QString& encoded);
    std::optional<QString> raw(const QString& key) const;

    std::unique_ptr<QSettings> settings_;
};

}  // namespace tolvan
