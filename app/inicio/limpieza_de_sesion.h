#pragma once

// What a sign-out erases on the device besides the saved session: the local store (chats,
// contacts, messages and per-chat settings of the account), the media caches (pictures,
// downloaded voice notes and videos, link previews) and the opened-files area (documents
// opened with other applications, exported events). The next account to sign in on the
// device starts from nothing.

#include <QStringList>

namespace tolvan {

// Lets go of the process-wide store and erases its files and the media caches. Call it
// once the signed-out session's controller has been disposed. Answers the paths that
// could not be removed (each one is logged).
QStringList borrarDatosLocalesDeLaSesion();

// The folders of the media caches: every picture store under the cache root, the download
// cache and the opened-files area.
QStringList carpetasDeMedios();

}  // namespace tolvan
