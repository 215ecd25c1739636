/*
 * Answers layout, width and navigation questions from plain values, so the same input gives the
 * same answer; only Borradores keeps state, the drafts by chat. The Escape, back and swipe rules
 * read one shared snapshot, and in the first two the order of the tests is the priority, so moving
 * a line changes behaviour.
 */
#include "features/workspace/presentation/views/reglas_de_paneles.h"

#include <algorithm>
#include <cmath>

namespace tolvan {

Disposicion disposicionPara(const EntradaDeDisposicion& e) {
    if (e.ancho > 900) return Disposicion::ancha;
    const bool esTableta = e.ancho >= 600 && e.ancho <= 900;
    // Exactly 900 is not wide. At 800 px in the chats section, having both flags set gives the
    // narrow layout, which can show the right panel as a page of its own.
    const bool ambos = e.showChatOnMobile && e.showRightPanelOnMobile;
    if (esTableta && e.seccion == 0 && e.leftPanelMode == QLatin1String("chats") && !ambos) {
        return Disposicion::tableta;
    }
    return Disposicion::angosta;
}

int nivelAngosto(bool showChatOnMobile, bool showRightPanelOnMobile) {
    // The right-panel flag counts only on top of the chat: false and true give level 0.
    if (!showChatOnMobile) return 0;
    return showRightPanelOnMobile ? 2 : 1;
}

double anchoListaTablet(double anchoVentana) { return std::clamp(anchoVentana * 0.4, kAnchoDeListaMinimo, 360.0); }

AnchosDelPanelDeChats anchosDelPanelDeChats(double w, std::optional<double> anchoDelUsuario, double anchoPanelDerecho) {
    AnchosDelPanelDeChats a;
    // With w = 700 the list may reach 334 and starts at 280. With w = 1000 it may reach 560 and
    // starts at 340; a right panel of 380 then needs 380 + 340 + 366 = 1086, so it does not fit.
    a.maximo = std::isnan(w) ? kAnchoDeListaMaximo
                             : std::clamp(w - kAnchoDelChatMinimo, kAnchoDeListaMinimo, kAnchoDeListaMaximo);
    a.automatico = (std::isnan(w) || w >= 760) ? 340 : 280;
    a.lista = std::clamp(anchoDelUsuario.value_or(a.automatico), kAnchoDeListaMinimo, a.maximo);
    // A NaN width makes this comparison false, so the right panel does not fit.
    a.panelDerechoCabe = w >= anchoPanelDerecho + a.lista + kAnchoDelChatMinimo;
    return a;
}

double anchoDelPanelDeChats(double anchoVentana, double anchoDelRiel, bool panoramico) {
    return anchoVentana - (panoramico ? 0 : anchoDelRiel) - 8;
}

bool hayTableroALaVista(int seccion, bool showBoard, bool grupoActivo) {
    if (seccion == 1) return true;
    if (seccion != 0) return false;
    return showBoard && grupoActivo;
}

bool panoramicoEnEfecto(bool panoramico, Disposicion disposicion, bool tableroALaVista) {
    return panoramico && disposicion == Disposicion::ancha && tableroALaVista;
}

std::optional<double> anchoGuardado(std::optional<double> guardado, double minimo, double maximo) {
    // Tested before the clamp, because a NaN would pass through std::clamp unchanged.
    if (!guardado || !std::isfinite(*guardado)) return std::nullopt;
    return std::clamp(*guardado, minimo, maximo);
}

double anchoDeListaArrastrado(double actual, double d, double maximo) {
    // std::clamp needs its low bound not above its high one, so a `maximo` under the minimum is
    // raised to it.
    return std::clamp(actual + d, kAnchoDeListaMinimo, std::max(kAnchoDeListaMinimo, maximo));
}

double anchoDePanelDerechoArrastrado(double actual, double d) {
    return std::clamp(actual - d, kAnchoDePanelDerechoMinimo, kAnchoDePanelDerechoMaximo);
}

PasoDeEsc pasoDeEsc(const EstadoDeNavegacion& e) {
    if (e.busquedaAbierta) return PasoDeEsc::cerrarBusqueda;
    if (e.haySeleccion) return PasoDeEsc::limpiarSeleccion;
    if (e.respondiendo) return PasoDeEsc::cancelarRespuesta;
    if (e.tableroVisible) return PasoDeEsc::ocultarTablero;
    // With no chat open the right panel is skipped and Escape acts on the left panel.
    if (e.panelDerechoVisible && e.chatAbierto) {
        return e.panelDerechoEnDetalles ? PasoDeEsc::cerrarDetallesDeTarea : PasoDeEsc::ocultarPanelDerecho;
    }
    if (e.panelIzquierdoEsLista) return PasoDeEsc::cerrarChat;
    return PasoDeEsc::volverALaLista;
}

bool interceptaAtras(const EstadoDeNavegacion& e) {
    if (e.ancha) return false;
    return e.nivel > 0 || e.busquedaAbierta || e.tableroVisible || e.notaEsperando || !e.panelIzquierdoEsLista ||
           e.seccion != 0 || e.haySeleccion;
}

PasoAtras pasoAtras(const EstadoDeNavegacion& e) {
    if (!interceptaAtras(e)) return PasoAtras::salir;
    // Selection comes before search here, the reverse of pasoDeEsc().
    if (e.haySeleccion) return PasoAtras::limpiarSeleccion;
    if (e.busquedaAbierta) return PasoAtras::cerrarBusqueda;
    if (e.notaEsperando) return PasoAtras::descartarNota;
    if (e.tableroVisible) return PasoAtras::ocultarTablero;
    if (!e.panelIzquierdoEsLista) return PasoAtras::volverALaLista;
    if (e.nivel == 2) {
        return e.panelDerechoEnDetalles ? PasoAtras::cerrarDetallesDeTarea : PasoAtras::cerrarInfoYVolverAlChat;
    }
    if (e.nivel == 1) return PasoAtras::volverALaListaDeChats;
    if (e.seccion != 0) return PasoAtras::irASeccionDeChats;
    return PasoAtras::salir;
}

void Borradores::guardar(const QString& chatId, const QString& texto) {
    if (chatId.isEmpty()) return;
    // Trimming only decides whether the text is blank; the draft is stored with its spaces.
    if (texto.trimmed().isEmpty()) {
        porChat_.remove(chatId);
    } else {
        porChat_.insert(chatId, texto);
    }
}

QString Borradores::alCambiarDeChat(const QString& chatActual, const QString& chatNuevo,
                                    const QString& textoDelCompositor) {
    // Staying in the same chat returns the live text and leaves the stored draft as it was.
    if (chatActual == chatNuevo) return textoDelCompositor;
    guardar(chatActual, textoDelCompositor);
    return de(chatNuevo);
}

bool puedeVolverDeslizando(const EstadoDeNavegacion& e) {
    if (e.ancha || e.nivel < 0) return false;
    if (e.haySeleccion || e.busquedaAbierta || e.grabando || e.notaEsperando) return false;
    switch (e.nivel) {
        case 0:
            return !e.panelIzquierdoEsLista;
        case 1:
            return e.hayChats;
        default:
            // Task details with unsaved changes would hold the swipe; the panel has none yet.
            return true;
    }
}

}  // namespace tolvan
