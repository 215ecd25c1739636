#pragma once

// What the message info sheet shows, as typed values the sheet only paints: the message's
// one-line summary and type icon, the sending time, and the sections of people (read,
// delivered, pending, no data) with their texts and receipt times, built from the receipts
// (the message's parts and the receipts are read in viewmodels/info_de_mensaje.h).

#include "core/ui/etiquetas/etiquetas_de_tiempo.h"
#include "features/workspace/domain/models/acuses_de_mensaje.h"
#include "features/workspace/presentation/viewmodels/info_de_mensaje.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace tolvan {

// The icon of a message type in the sheet's preview.
enum class TipoDeIconoDeMensaje { imagen, microfono, video, carita, documento };
std::optional<TipoDeIconoDeMensaje> _iconoDelMensaje(const MensajeParaInfo& message);

// The preview's summary: the trimmed text, or the type's word for media ("Imagen",
// "Nota de voz", "Video", "Sticker", "Archivo: " and the text); may be empty.
QString _resumenDelMensaje(const MensajeParaInfo& message);

// The moment of a receipt (empty for none or 0).
QString horaDeAcuse(std::optional<int64_t> ms, const RelojLocal& reloj = RelojLocal::delSistema());

// The sending time the preview shows: the receipts' `sentAt` once they came with one,
// else the message's own time.
std::optional<int64_t> horaDeEnvio(const MensajeParaInfo& message, const AcusesDeMensaje* acuses);

// The sentence shown instead of the sections when the message has no recipients.
QString textoSinDestinatarios();

enum class TipoDeSeccion { leido, entregado, pendiente, sinDatos };

// One person of a section as the row shows it.
struct PersonaDeInfo {
    QString userId;
    QString nombre;                    // "Sin nombre" when the server gave none
    std::optional<QString> avatarUrl;  // the server's path, as given
    QString detalle;                   // "Ya no está en el chat", "Agente" or empty
    QString hora;                      // the receipt's moment; empty when the section shows none
};

struct SeccionDeInfo {
    TipoDeSeccion tipo;
    QString titulo;
    QString clave;  // objectName of the section
    std::vector<PersonaDeInfo> personas;
    QString textoVacio;  // shown when there is nobody
    QString nota;        // under the section; empty for none
};

// "Leído por", "Entregado a", "Pendiente" and, when someone has no data, "Sin datos", in
// that order; nothing when the message has no recipients at all.
std::vector<SeccionDeInfo> _secciones(const AcusesDeMensaje& acuses,
                                      const RelojLocal& reloj = RelojLocal::delSistema());

}  // namespace tolvan
