/*
 * Gives typed access to an INI file by storing each value in it as JSON text. A setter encodes its
 * value and hands the text to write, which checks the key, stores and syncs. A getter goes back
 * through raw and decodeStored and yields nothing unless the JSON type fits. The process-wide
 * instance sits in one slot that shared fills on demand and setShared replaces.
 */
#include "core/preferences.h"

#include "core/json.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <nlohmann/json.hpp>

#include <stdexcept>

namespace tolvan {
namespace {

std::unique_ptr<Preferences>& sharedSlot() {
    static std::unique_ptr<Preferences> instance;
    return instance;
}

void checkKey(const QString& key) {
    if (key.isEmpty() || key.contains(u'/') || key.contains(u'\\')) {
        throw std::invalid_argument("preference key must be non-empty and hold no slash: " + key.toStdString());
    }
}

// Values are stored as their JSON encoding so that the type survives the INI file.
std::optional<Json> decodeStored(const std::optional<QString>& raw) {
    // The integer 5 is stored as 5 and the text 5 as "5" with its quotes, so getInt refuses the
    // second and getString the first.
    if (!raw) return std::nullopt;
    return tryParseJsonBytes(raw->toUtf8());
}

QString encodeStored(const Json& value) { return QString::fromUtf8(encodeJsonBytes(value)); }

}  // namespace

Preferences::Preferences(const QString& filePath)
    : settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

// Defined here because the header only forward-declares QSettings, and unique_ptr needs the full
// type to delete it.
Preferences::~Preferences() = default;

Preferences& Preferences::shared() {
    auto& slot = sharedSlot();
    if (!slot) {
        const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
        QDir().mkpath(folder);
        slot = std::make_unique<Preferences>(folder + QStringLiteral("/preferences.ini"));
    }
    return *slot;
}

// The previous instance is destroyed here, so references obtained earlier from shared() must not
// be used afterwards. A null argument makes the next shared() open the default file.
void Preferences::setShared(std::unique_ptr<Preferences> preferences) { sharedSlot() = std::move(preferences); }

QString Preferences::filePath() const { return settings_->fileName(); }

QStringList Preferences::keys() const { return settings_->allKeys(); }

bool Preferences::contains(const QString& key) const {
    checkKey(key);
    return settings_->contains(key);
}

std::optional<QString> Preferences::raw(const QString& key) const {
    checkKey(key);
    const QVariant v = settings_->value(key);
    if (!v.isValid()) return std::nullopt;
    return v.toString();
}

void Preferences::write(const QString& key, const QString& encoded) {
    checkKey(key);
    settings_->setValue(key, encoded);
    // Syncing at once puts the value in the file without waiting for the event loop or the
    // destructor.
    settings_->sync();
}

std::optional<QString> Preferences::getString(const QString& key) const {
    const auto v = decodeStored(raw(key));
    if (!v || !v->is_string()) return std::nullopt;
    return QString::fromStdString(v->get<std::string>());
}

std::optional<int64_t> Preferences::getInt(const QString& key) const {
    const auto v = decodeStored(raw(key));
    // Holds for 5 but not for 5.0, which only getDouble reads.
    if (!v || !v->is_number_integer()) return std::nullopt;
    return v->get<int64_t>();
}

std::optional<double> Preferences::getDouble(const QString& key) const {
    const auto v = decodeStored(raw(key));
    if (!v || !v->is_number()) return std::nullopt;
    return v->get<double>();
}

std::optional<bool> Preferences::getBool(const QString& key) const {
    const auto v = decodeStored(raw(key));
    if (!v || !v->is_boolean()) return std::nullopt;
    return v->get<bool>();
}

std::optional<QStringList> Preferences::getStringList(const QString& key) const {
    const auto v = decodeStored(raw(key));
    if (!v || !v->is_array()) return std::nullopt;
    QStringList out;
    for (const auto& item : *v) {
        // One item of another type voids the whole list instead of giving a shortened one.
        if (!item.is_string()) return std::nullopt;
        out.append(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

void Preferences::setString(const QString& key, const QString& value) {
    write(key, encodeStored(Json(value.toStdString())));
}

void Preferences::setInt(const QString& key, int64_t value) { write(key, encodeStored(Json(value))); }

void Preferences::setDouble(const QString& key, double value) { write(key, encodeStored(Json(value))); }

void Preferences::setBool(const QString& key, bool value) { write(key, encodeStored(Json(value))); }

void Preferences::setStringList(const QString& key, const QStringList& value) {
    Json list = Json::array();
    for (const QString& item : value) list.push_back(item.toStdString());
    write(key, encodeStored(list));
}

void Preferences::remove(const QString& key) {
    // The check matters here beyond slashes: QSettings::remove with an empty key would erase all
    // the settings.
    checkKey(key);
    settings_->remove(key);
    settings_->sync();
}

void Preferences::removeWithPrefix(const QString& prefix) {
    // allKeys returns a copy, so removing entries does not disturb the walk. An empty prefix
    // matches every key.
    for (const QString& key : settings_->allKeys()) {
        if (key.startsWith(prefix)) settings_->remove(key);
    }
    settings_->sync();
}

void Preferences::reload() { settings_->sync(); }

}  // namespace tolvan
