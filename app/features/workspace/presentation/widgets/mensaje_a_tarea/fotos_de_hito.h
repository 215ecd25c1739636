#pragma once

// The photo strip of the message-to-task sheet: one square per photo (the message's own one
// first, then the ones the user added), each with a button that removes it, and a button that
// adds a picture from a file. Pasting into the description adds pictures too (the sheet does
// that). The strip keeps nothing: the sheet rebuilds it from its state.

#include "features/workspace/presentation/viewmodels/sugerencias_de_hito.h"

#include <QWidget>

#include <vector>

namespace tolvan {

class FotosDeHito : public QWidget {
    Q_OBJECT
public:
    FotosDeHito(const std::vector<FotoDeHito>& fotos, bool compacta, QWidget* parent = nullptr);

    static constexpr int kLado = 72;

Q_SIGNALS:
    // The photo at that place of the list given.
    void quitar(int indice);
    void agregarPedido();
};

}  // namespace tolvan
