/*
 * Keeps a server's workspace in one JSON document with three parts: workspace, extras and uploads.
 * Loading applies the extras, then the workspace, and adds the uploads last. Once watching, a
 * change of the state arms a zero-delay timer, and when it fires the three parts are gathered from
 * the context and written whole. The context and the clock are held by reference, so both must
 * outlive the object.
 */
#include "state_file.h"

#include "core/json.h"
#include "core/log.h"
#include "server_context.h"
#include "workspace_extras.h"
#include "workspace_state.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <nlohmann/json.hpp>

#include <exception>

namespace tolvan::devserver {

StateFile::StateFile(QString path, ServerContext& context, Clock& clock)
    : path_(std::move(path)), context_(context), clock_(clock) {}

// The listener captures this object, so it is removed before the object goes.
StateFile::~StateFile() { context_.state.setChangeListener({}); }

bool StateFile::load(QString* error) {
    QFile file(path_);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) {
        if (error) *error = file.errorString();
        return false;
    }
    const auto document = tryParseJsonBytes(file.readAll());
    if (!document || !document->is_object() || !document->contains("workspace")) {
        if (error) *error = QStringLiteral("no es un estado del servidor de desarrollo");
        return false;
    }
    try {
        // Read first, applied together: a bad part leaves the whole state as it was.
        const Json extrasBefore = extrasToJson(context_);
        if (document->contains("extras")) extrasFromJson(context_, document->at("extras"));
        try {
            context_.state.fromJson(document->at("workspace"));
        } catch (...) {
            // The extras are already replaced here; the copy taken above undoes that before the
            // error goes on to the outer handler.
            extrasFromJson(context_, extrasBefore);
            throw;
        }
        // Uploads are known again only when their file is still in the uploads folder.
        const Json uploads = document->value("uploads", Json::object());
        for (const auto& [name, type] : uploads.items()) {
            const QString fileName = QString::fromStdString(name);
            // Names such as "../a" or ".." are skipped before the folder is looked at.
            if (!type.is_string() || fileName.contains(u'/') || fileName.startsWith(u'.')) continue;
            if (QFileInfo::exists(QDir(context_.uploadsDir).filePath(fileName))) {
                context_.uploads[fileName] = QByteArray::fromStdString(type.get<std::string>());
            }
        }
    } catch (const std::exception& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

void StateFile::watch() {
    context_.state.setChangeListener([this] { scheduleSave(); });
}

void StateFile::scheduleSave() {
    if (pending_.isActive()) return;
    pending_ = clock_.singleShot(0, [this] { save(); });
}

bool StateFile::save() {
    // A direct call also covers the changes a pending write was waiting for, so that write is
    // dropped.
    pending_.cancel();
    Json uploads = Json::object();
    for (const auto& [name, type] : context_.uploads) uploads[name.toStdString()] = type.toStdString();
    const Json document = {
        {"workspace", context_.state.toJson()}, {"extras", extrasToJson(context_)}, {"uploads", std::move(uploads)}};

    QSaveFile file(path_);
    if (!file.open(QIODevice::WriteOnly)) {
        logLine("state",
                "no pude escribir el estado en " + path_.toStdString() + ": " + file.errorString().toStdString());
        return false;
    }
    // Set before the contents go in, so the temporary file holds no data under wider permissions.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(encodeJsonBytes(document));
    // QSaveFile remembers a failed write and then fails the commit, leaving the old file in place,
    // which is why the result of write is not tested above.
    if (!file.commit()) {
        logLine("state",
                "no pude guardar el estado en " + path_.toStdString() + ": " + file.errorString().toStdString());
        return false;
    }
    return true;
}

}  // namespace tolvan::devserver
