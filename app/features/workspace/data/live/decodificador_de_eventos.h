#pragma once

#include "features/workspace/data/live/evento_en_vivo.h"
#include "features/workspace/data/live/receptor_de_eventos.h"

#include <QString>

#include <string_view>

namespace tolvan {

// Decodes the text frames of the live socket and hands each to the receptor's handler for
// its type, found in one table.
class DecodificadorDeEventos {
public:
    using Manejador = bool (ReceptorDeEventos::*)(const EventoEnVivo&);

    struct Entrada {
        // Nothing for a type that is only counted as a change of the server.
        Manejador manejador = nullptr;
        // Whether the type tells screens that the server changed something.
        bool cambioDelServidor = false;
    };

    // The entry of a type, or nullptr for a type the client does not know.
    static const Entrada* entradaDe(std::string_view tipo);

    // Decodes one frame and runs its handler; a frame that cannot be decoded is dropped.
    static void despachar(const QString& texto, ReceptorDeEventos& receptor);
    static void despachar(const EventoEnVivo& evento, ReceptorDeEventos& receptor);
};

}  // namespace tolvan
