/*
 * Declares the page that takes an invitation code from its check to its claim, with the progress
 * kept in stage_. The accessors let outside code read the stage, the current error and the
 * returning flag, but not change them. The code, device kind and home builder are taken by value,
 * so the page does not depend on the caller's copies.
 */
#pragma once

#include "core/ui/navigation/navigator.h"  // Ruta, and Navigator complete for moc
#include "features/auth/signin/pagina_de_ingreso.h"

#include <QRegularExpression>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;
class QStackedLayout;

namespace tolvan {

class AuthRepository;
class IndicadorDeCarga;
class TolvanLogo;

// Checks an invitation and, for a new member, collects the profile before claiming it.
// A successful claim stores the session and replaces the whole stack with the home.
class ActivationScreen : public QWidget {
    Q_OBJECT
public:
    enum class Stage { loading, invalid, form, submitting };

    static const QRegularExpression& usernameRe();
    static QString textoDe(Stage stage);  // "_Stage.loading", …

    ActivationScreen(AuthRepository& repository, QString code, QString deviceKind, Ruta::Constructor homeBuilder,
                     QWidget* parent = nullptr);
    ~ActivationScreen() override;

    Stage stage() const { return stage_; }
    // An empty optional means no error, which differs from an error with an empty text. The
    // reference is valid only while the page lives.
    const std::optional<QString>& error() const { return error_; }
    bool returning() const { return returning_; }

    // The form's button.
    void activar();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    friend struct ActivationSteps;
    void alValidar(bool valid, bool reaccess, const std::optional<QString>& displayName,
                   const std::optional<QString>& username, const std::optional<QString>& reason);
    void alFallarActivacion(const QString& message);
    void alActivar();
    void poner(Stage stage);
    void mostrarError();

    QWidget* armarCargando();
    QWidget* armarInvalida();
    QWidget* armarFormulario();

    // Held by reference, so the repository must outlive the page.
    AuthRepository& repository_;
    QString code_;
    QString deviceKind_;
    Ruta::Constructor homeBuilder_;

    // Set here rather than by a stage change, so stage() already has a meaning before the first
    // check begins.
    Stage stage_ = Stage::loading;
    std::optional<QString> error_;
    std::optional<QString> invalidReason_;
    bool returning_ = false;
    QString returningName_;
    bool iniciado_ = false;

    // These pointers are null until the views are built, so code that can run earlier, such as an
    // event handler called during construction, has to test them first.
    QStackedLayout* vistas_ = nullptr;
    QWidget* cargando_ = nullptr;
    QWidget* invalida_ = nullptr;
    QWidget* formulario_ = nullptr;
    QLabel* motivo_ = nullptr;
    QPushButton* otroLink_ = nullptr;
    QLabel* tituloForm_ = nullptr;
    QLabel* subtitulo_ = nullptr;
    QWidget* campos_ = nullptr;
    QLineEdit* displayName_ = nullptr;
    QLineEdit* username_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QLabel* errorLabel_ = nullptr;
    QPushButton* boton_ = nullptr;
    IndicadorDeCarga* girando_ = nullptr;
};

}  // namespace tolvan
