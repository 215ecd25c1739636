#pragma once

#include "core/carpeta_de_partes.h"
#include "core/ui/deferred/biblioteca_diferida.h"
#include "core/ui/deferred/registro_de_vistas.h"

#include <QString>

#include <vector>

class QWidget;

namespace tolvan {

// The registry of the views brought by loaded parts.
RegistroDeVistas& registroDeVistas();


// Loader of the part library tolvan_parte_<nombre>: opens it off the UI thread, then calls
// its entry point with the view registry. Fails with the reason when the library is
// missing, lacks the entry point or its entry point refuses.
BibliotecaDiferida::Cargador cargadorDeParte(const QString& nombre);

// The handles of the eight deferred parts, each created on first use and not loaded.
BibliotecaDiferida& bibSelectorDeEmojis();
BibliotecaDiferida& bibReproductorDeVideo();
BibliotecaDiferida& bibLectorDeQr();
BibliotecaDiferida& bibEditorDeImagen();
BibliotecaDiferida& bibVistaPreviaDeVideo();
BibliotecaDiferida& bibStickerImage();
BibliotecaDiferida& bibAvatarSvg();
BibliotecaDiferida& bibVisorPdf();

// The eight handles in preloading order.
std::vector<BibliotecaDiferida*> bibliotecasDiferidas();

// Starts loading all eight without waiting; failures are dropped.
void precargarBibliotecasDiferidas();

// Runs `accion` once, on the turn of the event loop after the window first painted.
void alPrimerCuadro(QWidget* ventana, std::function<void()> accion);

// [medios] The webcam dialog's part, loaded when the dialog first opens (not preloaded).
BibliotecaDiferida& bibCamara();

}  // namespace tolvan
