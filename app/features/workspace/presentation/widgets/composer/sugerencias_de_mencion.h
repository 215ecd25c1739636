#pragma once

// The list of members offered for the @mention being typed, above the composer: the
// whole-group entry "@todos" first when offered, then the matching members, one of them
// highlighted. A click on an entry chooses it; the keyboard is served by the owner.

#include "features/workspace/presentation/widgets/composer/menciones.h"

#include <QWidget>

class QScrollArea;
class QVBoxLayout;

namespace tolvan {

class SugerenciasDeMencion : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAltoMaximo = 208;

    explicit SugerenciasDeMencion(QWidget* parent = nullptr);

    // Rebuilds the entries from the state (kept shown only while it has entries).
    void mostrar(const EstadoDeSugerencias& estado);
    // Keeps the highlighted entry in view; `salto` jumps to the list's end (1) or start (-1)
    // first, after a wrap-around.
    void verResaltada(int salto = 0);
    int cantidad() const { return cantidad_; }
    int resaltada() const { return resaltada_; }
    // The highlighted entry's widget (key "mencion-todos" or "mencion-" + id).
    QWidget* filaResaltada() const;
    QScrollArea* desplazable() const { return area_; }

Q_SIGNALS:
    // A click on entry `fila` (0 is "todos" when offered).
    void elegida(int fila);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QScrollArea* area_ = nullptr;
    QWidget* contenido_ = nullptr;
    QVBoxLayout* filas_ = nullptr;
    int cantidad_ = 0;
    int resaltada_ = 0;
};

}  // namespace tolvan
