#pragma once

// The composer's rules as pure functions: what a key does, how tall the growing field is,
// when a text needs the length prompt, the send/microphone button's mode and label, the
// touch gestures' feedback, the duration text and the name an image is sent under.

#include <QString>

#include <optional>

namespace tolvan {

// What a key press in the text field means, decided before the field sees it.
enum class AccionDeTecla {
    pasar,             // the field (or the screen) handles it as usual
    enviar,            // consumed; the text is sent
    tragar,            // consumed; nothing happens (Enter on a blank text)
    buscarImagen,      // Control+V: look for an image on the clipboard, and let the paste run
    sugerenciaArriba,  // the mention list's highlight moves up
    sugerenciaAbajo,   // … down
    elegirSugerencia,  // Tab: the highlighted mention is inserted
    cerrarSugerencias  // Escape: the mention list hides
};

struct EntradaDeTecla {
    int tecla = 0;  // Qt::Key
    bool control = false;
    bool shift = false;
    bool teclado = false;  // from the keypad
    bool repetida = false;
    bool soltada = false;  // a key-up
    bool desktopMode = true;
    bool textoEnBlanco = true;  // the composer's text, trimmed, is empty
    // The mention list shows with at least one entry.
    bool sugerenciasVisibles = false;
};

// The composer's key rule first (paste, Enter), then the mention list's (arrows on press
// and repeat, Tab and Escape on press). Enter is the composer's send key also while the list
// shows; the keypad's Enter and Shift+Enter insert a newline.
AccionDeTecla decidirTecla(const EntradaDeTecla& e);

// ---- The growing field ----

inline constexpr int kLineasMinimas = 1;
inline constexpr int kLineasMaximas = 6;
// Space above and below the text inside the field.
inline constexpr int kRellenoVerticalDelCampo = 11;

struct AlturaDelCampo {
    int alto = 0;           // the field's height in pixels
    bool desplaza = false;  // the text is taller than the field: it scrolls
    friend bool operator==(const AlturaDelCampo&, const AlturaDelCampo&) = default;
};
// The field shows between 1 and 6 lines of `altoDeLinea` pixels of the text's `lineas`
// laid-out lines, plus its padding above and below.
AlturaDelCampo alturaDelCampo(int lineas, int altoDeLinea);

// ---- Length ----

// A text over the message limit (in UTF-16 code units) goes through the length prompt.
bool necesitaConfirmarLargo(const QString& texto);

// What of a pasted text goes into the field when `resto` code units stay in it (the field's
// text without the selection the paste replaces): all of it while the field stays within the
// message limit; otherwise what fits, cut on a character (grapheme) boundary, and the
// character after it, so that the field is just over the limit and the send asks through
// the length prompt. A huge paste never reaches the field whole.
QString pegadoQueCabe(const QString& pegado, qsizetype resto);

// ---- The send/microphone button ----

enum class ModoDelBoton { microfono, enviar };
ModoDelBoton modoDelBoton(const QString& texto);
// The button's accessibility label (and tooltip in desktop mode).
QString etiquetaDelBoton(ModoDelBoton modo, bool grabando);

// ---- Touch-mode gesture feedback ----

inline constexpr double kUmbralDeArrastre = 80;

struct RespuestaAlArrastre {
    double opacidadDeOnda = 1;      // the live waveform
    double opacidadDeCancelar = 1;  // the "Cancelar" hint
    double opacidadDeCandado = 0.55;
    double altoDelCandado = 72;  // above the composer's bottom
    bool candadoCerrado = false;
    friend bool operator==(const RespuestaAlArrastre&, const RespuestaAlArrastre&) = default;
};
RespuestaAlArrastre respuestaAlArrastre(double dragX, double dragY);

// ---- Texts ----

// Whole seconds as minutes and seconds, each at least two digits: 7 → "00:07",
// 7500 → "125:00".
QString _formatChatDuration(int segundos);

// The name an image is sent under after the send-image composer: the given name, or for an
// edited image `editadaComo`, or the name with its last extension replaced by ".png".
QString nombreDeImagenAEnviar(const QString& nombre, bool editada, const std::optional<QString>& editadaComo);

// The blocked-peer notice: "Bloqueaste a <name>. No pueden escribirse por acá.", with
// "esta persona" for a chat without a name.
QString textoDeBloqueo(const std::optional<QString>& nombre);

// The reply bar's author: the answered message's sender, "Respondiendo" when empty.
QString autorDeRespuesta(const QString& sender);

}  // namespace tolvan
