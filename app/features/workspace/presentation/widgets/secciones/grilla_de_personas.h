#pragma once

// The people section on narrow windows (`_PeopleGrid`): my status on top ("Mi estado", which
// opens the picker), the "Personas" header with its refresh button, everybody else in pages
// of 3 × 3 tiles that turn sideways, and a pager when there is more than one page. A tile
// opens the person's screen as a page. It follows the sections controller: tiles whose
// person or status changed repaint, and the pages are made again only when the people do.

#include "features/workspace/domain/models/mobile_task.h"
#include "features/workspace/presentation/widgets/secciones/reglas_de_personas.h"

#include <QAbstractButton>
#include <QString>
#include <QWidget>

#include <vector>

class QGridLayout;
class QLabel;
class QToolButton;
class QVBoxLayout;

namespace tolvan {

class MobileWorkspaceController;
class UserAvatar;
class VistaPaginada;
class _PeopleEmpty;

// `_PersonTile`: the avatar, the name on one line and the shown option on up to two; one
// button for assistive technology ("Ana, Ocupada").
class _PersonTile final : public QAbstractButton {
    Q_OBJECT
public:
    explicit _PersonTile(const PersonaMostrada& persona, QWidget* parent = nullptr);
    // Shows other data; false (and no repaint) when nothing it shows changed.
    bool setPersona(const PersonaMostrada& persona);
    const PersonaMostrada& persona() const { return persona_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    PersonaMostrada persona_;
    UserAvatar* avatar_;
};

class _PeopleGrid final : public QWidget {
    Q_OBJECT

public:
    explicit _PeopleGrid(MobileWorkspaceController& controller, QWidget* parent = nullptr);

    int _page() const { return _page_; }
    int paginas() const { return PaginasDeLaGrilla::cantidad(int(personas_.size())); }
    VistaPaginada* _pageController() const { return paginas_; }
    // The tiles of every page, in order.
    const std::vector<_PersonTile*>& tiles() const { return tiles_; }

Q_SIGNALS:
    void onNuevoChat();
    // "Mi estado": the picker at `ancla`.
    void alCambiarMiEstado(QWidget* ancla);
    // A task chosen on a person's screen opened from here.
    void alAbrirTarea(MobileTask task);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void reconstruir();
    void rehacerMiEstado();
    void rehacerPaginas();
    void ponerAlturas();
    void mostrarPaginador();
    void abrirPersona(const QString& userId);

    MobileWorkspaceController& controller_;
    std::vector<PersonaMostrada> personas_;
    int _page_ = 0;
    QVBoxLayout* columna_;
    QWidget* miEstado_ = nullptr;
    QString firmaDeMiEstado_;
    QToolButton* actualizar_;
    VistaPaginada* paginas_;
    std::vector<_PersonTile*> tiles_;
    _PeopleEmpty* vacio_;
    QWidget* paginador_;
    QToolButton* anterior_;
    QToolButton* siguiente_;
    QLabel* pagina_;
};

}  // namespace tolvan
