#pragma once

// The picker of a task's assignees ("responsables"), who are known by their display names: a
// bottom sheet with the members of a group, a search box and a tick on each chosen member.
// Every tap toggles one member and is reported at once; there is no confirm button, and
// closing the sheet reports nothing more.

#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>
#ifndef Q_MOC_RUN
#include <qcoro/qcorotask.h>
#endif

#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QLineEdit;
class QMouseEvent;
class QToolButton;

namespace tolvan {

class ListaDeResponsables;

// The members whose lower-cased name holds the search text, trimmed and lower-cased, as a
// plain substring, in the members' order; all of them for a blank search. Accents count as
// written.
QStringList miembrosVisibles(const QStringList& miembros, const QString& busqueda);

class AssigneePickerSheet : public QWidget {
    Q_OBJECT
public:
    using FotoDe = std::function<std::optional<QString>(const QString&)>;
    using Alternar = std::function<void(const QString&)>;

    // The sheet's fixed height, drag handle included.
    static constexpr int kAlto = 420;
    static constexpr int kAltoDeFila = 56;

    AssigneePickerSheet(QStringList seleccionados, FotoDe fotoDe, QStringList miembros, Alternar alternar,
                        QWidget* parent = nullptr);
    ~AssigneePickerSheet() override;

    // The members listed for the current search.
    QStringList _visibles() const;
    // Adds the name to the chosen ones when absent, removes it when present, redraws, then
    // reports the name to the caller.
    void _toggle(const QString& nombre);

    // The chosen names: the initial selection (without repeats) the first time it is read,
    // the picker's own copy from then on.
    const QSet<QString>& asignados() const;
    // The photo address a member's avatar shows: the lookup's answer made absolute.
    std::optional<QString> fotoDe(const QString& nombre) const;

    QLineEdit* campo() const { return campo_; }
    QToolButton* limpiar() const { return limpiar_; }
    QLabel* cuenta() const { return cuenta_; }
    QLabel* vacio() const { return vacio_; }
    ListaDeResponsables* lista() const { return lista_; }

    // Dragged down from anywhere that is not a field or the list, the sheet follows the
    // pointer; let go past half its height, or flung down faster than this, it closes as a
    // click beside it does, otherwise it goes back up.
    static constexpr double kVelocidadParaCerrar = 700;  // px/s

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _redibujar();
    // Where the card rests and where the pointer took it.
    struct Arrastre {
        int reposo = 0;
        double inicio = 0;
        // The pointer's recent heights with their times (ms), for the speed at the release.
        std::vector<std::pair<quint64, double>> muestras;
    };
    std::optional<Arrastre> arrastre_;

    const QStringList seleccionados_;
    const FotoDe fotoDe_;
    const QStringList miembros_;
    const Alternar alternar_;
    mutable std::optional<QSet<QString>> _asignados;
    QLineEdit* campo_ = nullptr;
    QToolButton* limpiar_ = nullptr;
    QLabel* cuenta_ = nullptr;
    QLabel* vacio_ = nullptr;
    ListaDeResponsables* lista_ = nullptr;
};

// Opens the picker over `contexto`'s window; completes when it closes. Each tap is
// reported at once through `alternar` (the chosen display name).
QCoro::Task<void> showAssigneePicker(QWidget* contexto, QStringList seleccionados,
                                     std::function<std::optional<QString>(const QString&)> fotoDe, QStringList miembros,
                                     std::function<void(const QString&)> alternar);

}  // namespace tolvan
