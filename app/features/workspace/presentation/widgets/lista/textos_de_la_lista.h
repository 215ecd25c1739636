#pragma once

// The texts and small decisions of the left sidebar as pure functions: the chat row's
// unread pill, task badge and typing line; the archived row; the empty state the list shows
// and why; the panel titles; and the subtitles of the settings panel.

#include <QString>

#include <cstdint>
#include <optional>

namespace tolvan {

// ---- Chat row ----

// A preview without the markdown marks (bold, italics, code).
QString textoSinMarcas(const QString& texto);

// What stands at the end of a row's second line.
enum class IndicadorDeNoLeidos { nada, punto, cantidad };
IndicadorDeNoLeidos indicadorDeNoLeidos(int64_t unreadCount, bool markedUnread);
// The count in the unread pill: the number up to 999, "999+" from 1000 on.
QString textoDeNoLeidos(int64_t unreadCount);

// The task badge of a row. (The design calls it `_MilestonesBadge`; an underscore followed by
// a capital is reserved in C++, so the class drops it.)
struct MilestonesBadge {
    // "1 tarea", "2 tareas".
    static QString etiqueta(int n);
    // What a screen reader hears, and the tooltip.
    static QString etiquetaAccesible(int n);
    static QString tooltip(int n, bool compacto);
};

// Widths measured for the title line of a row (`_indicadorCompacto`).
struct MedidasDelTitulo {
    double nombre = 0;    // the name at 14 pt, weight 700
    double etiqueta = 0;  // MilestonesBadge::etiqueta(n) at 11 pt, weight 700
    // The width of "Visita" at 11 pt, weight 700, for a visit chat.
    std::optional<double> visita;
    bool fijado = false;
    bool silenciado = false;
};
// Whether the badge shows only its number in `disponible` pixels.
bool indicadorCompacto(const MedidasDelTitulo& medidas, double disponible);

// The line that replaces the preview while someone types.
QString textoDeEscritura(const QString& typingLabel, bool esGrupo);

// ---- Archived row and empty states ----

// "Archivados (3)".
QString textoDeArchivados(int cantidad);

// What the list shows when it has no row, and what its buttons do.
enum class AccionDeVacio { ninguna, nuevoChat, borrarBusqueda, verTodos, volverALosChats };

struct EstadoVacioDeLista {
    QString clave;
    QString icono;
    QString titulo;
    QString texto;
    QString accion;  // the main button's label, empty without one
    AccionDeVacio alAccion = AccionDeVacio::ninguna;
    QString segunda;  // the second text button's label, empty without one
    AccionDeVacio alSegunda = AccionDeVacio::ninguna;
};

struct EntradaDeVacio {
    bool panelDeArchivados = false;
    bool hayChats = false;  // the controller holds any chat at all
    bool hayArchivados = false;
    QString busqueda;  // chatSearchQuery as typed
    QString filtro;    // chatFilter
    // The own filter's name when `filtro` names one that exists.
    std::optional<QString> nombreDeFiltroPropio;
    bool ancha = true;
};

// The empty state of the chat list or the archived panel, in the design's order of cases.
EstadoVacioDeLista estadoVacioDeLista(const EntradaDeVacio& entrada);

// ---- Panels ----

// The title of a left-panel mode; nothing for "chats" and for modes not listed.
std::optional<QString> tituloDePanel(const QString& modo);

// `_profileCardSubtitle`: my availability's name and my info, the empty ones left out,
// joined by " · ".
QString subtituloDeTarjetaDePerfil(const std::optional<QString>& disponibilidad, const QString& info);
// The wallpaper tile's subtitle for `chatWallpaperType`.
QString subtituloDeFondo(const QString& tipoDeFondo);

}  // namespace tolvan
