#pragma once

// The search bar of the open chat, shown while the search is open: the field, and while the
// query is not blank the hit counter with the arrows to the older and newer hit, and the
// close button. It holds no search state: the owner gives it the controller's state
// (setEstado) and answers its signals.

#include <QString>
#include <QWidget>

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

namespace tolvan {

struct EstadoDeBusqueda {
    QString consulta;
    int coincidencias = 0;
    int foco = -1;  // position of the focused hit among the hits, -1 without one
};

// The counter's text: none for a blank query, "0" without hits, else the focused hit's
// number counted from 1, "/", and the number of hits.
std::optional<QString> textoDelContador(const EstadoDeBusqueda& estado);

class BarraDeBusqueda : public QWidget {
    Q_OBJECT
public:
    explicit BarraDeBusqueda(QWidget* parent = nullptr);

    void setEstado(const EstadoDeBusqueda& estado);
    QLineEdit* campo() const { return campo_; }
    QLabel* contador() const { return contador_; }
    QToolButton* botonAnterior() const { return anterior_; }
    QToolButton* botonSiguiente() const { return siguiente_; }
    QToolButton* botonCerrar() const { return cerrar_; }
    // Empties the field without telling anyone.
    void vaciar();

Q_SIGNALS:
    void textoCambiado(const QString& texto);
    void anterior();
    void siguiente();
    void cerrar();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void aplicarColores();

    QLineEdit* campo_ = nullptr;
    // The magnifier inside the field; its icon follows the theme (the action is kept: a theme
    // change must not delete widgets, see aplicarColores).
    QAction* lupa_ = nullptr;
    QLabel* contador_ = nullptr;
    QToolButton* anterior_ = nullptr;
    QToolButton* siguiente_ = nullptr;
    QToolButton* cerrar_ = nullptr;
    bool callado_ = false;
};

}  // namespace tolvan
