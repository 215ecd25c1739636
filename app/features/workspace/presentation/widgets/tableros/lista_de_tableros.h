#pragma once

// The board picker's list (`_ListaDeTableros`): a search field, the boards in sections
// ("Fijo", "Recientes", "Todos los tableros"; one section without heading while searching)
// and, in the dropdown, the keyboard hint. Typing filters by the accent-insensitive name
// and brings the highlight back to the first row; arrows move it (clamped), Enter chooses
// it, Escape asks to close. Rows are made once per board and kept while the list lives;
// a search only shows or hides them.

#include "features/workspace/presentation/widgets/tableros/reglas_de_tableros.h"

#include <QWidget>

#include <map>
#include <vector>

class QLabel;
class QLineEdit;
class QScrollArea;

namespace tolvan {

class FilaDeTablero;

class ListaDeTableros : public QWidget {
    Q_OBJECT
public:
    enum class Modo { desplegable, hoja };

    struct Datos {
        // The board shown now: none = My board, empty = no board.
        std::optional<QString> actual;
        std::vector<GroupBoardSummary> tableros;
        QStringList recientes;
        int misAbiertas = 0;
    };

    ListaDeTableros(Modo modo, Datos datos, QWidget* parent = nullptr);

    QLineEdit* busqueda() const { return busqueda_; }
    int resaltado() const { return resaltado_; }
    // The rows shown now, in order.
    const std::vector<FilaDelSelector>& visibles() const { return visibles_; }
    // The row widget of a board (none: My board).
    FilaDeTablero* filaDe(const std::optional<QString>& id) const;

    // `_alTeclear`: true when the key was handled.
    bool _alTeclear(int tecla);
    // `_elegir`: closes with that board.
    void _elegir(const std::optional<QString>& id);

    QSize sizeHint() const override;

Q_SIGNALS:
    // A board was chosen: My board, or the group board of that id.
    void elegido(const QString& id, bool mio);
    void cierrePedido();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void construirSecciones();
    QWidget* encabezado(const QString& titulo, IconoDeSeccion icono);
    void aplicarBusqueda(const QString& texto);
    void marcarResaltado(bool desplazar, bool haciaAbajo);

    Modo modo_;
    Datos datos_;
    FilaDelSelector mio_;
    TablerosOrdenados ordenados_;
    std::vector<FilaDelSelector> visibles_;
    int resaltado_ = 0;
    QLineEdit* busqueda_ = nullptr;
    QScrollArea* area_ = nullptr;
    QWidget* contenido_ = nullptr;
    QLabel* vacio_ = nullptr;
    // Every row by its key, and the headings by title.
    std::map<QString, FilaDeTablero*> filas_;
    std::map<QString, QWidget*> encabezados_;
};

}  // namespace tolvan
