#pragma once

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace tolvan {

enum class TipoCompartido { texto, foto, video, archivo };

// "TipoCompartido.<member>".
QString toString(TipoCompartido tipo);

// One item shared into the program: a text or the path of a shared file.
struct SharedItem {
    QString valor;
    TipoCompartido tipo = TipoCompartido::texto;  // on the desktop every item is text
};

// Spanish summary of shared items for the preview of the share-target page.
QString resumenCompartido(const std::vector<SharedItem>& items);

// Receives items shared into the program by the operating system and hands them to the
// screen that attached. Items that arrive before any screen attached wait for it. The
// desktop has no share source, so nothing arrives there.
class ShareReceiver {
public:
    using Callback = std::function<void(const std::vector<SharedItem>& items)>;

    static ShareReceiver& instance();

    // Sets the callback (returns its id); waiting items are handed to it at once.
    int attach(Callback callback);
    // Clears the callback when it is the one with this id.
    void detach(int id);
    // Entry of the system's share source.
    void entregar(std::vector<SharedItem> items);

    bool tieneCallback() const { return static_cast<bool>(callback_); }

private:
    ShareReceiver() = default;
    void escucharAlSistema();

    Callback callback_;
    int callbackId_ = 0;
    int ultimoId_ = 0;
    std::optional<std::vector<SharedItem>> pendientes_;
};

}  // namespace tolvan
