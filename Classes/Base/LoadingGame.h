#pragma once
// The loading scene: where a player gets logged in. The identity comes from the Java part's login
// service; this scene starts that login, receives its text, sends the game server's login and
// moves on to the main menu (or the nickname editor, opened by the reply) when the server answers.
// It is entered after the logo and again whenever the player logs in again from the options.
#include <memory>
#include <string>

#include "Base/Blockable.h"
#include "eng/Layer.h"
#include "eng/NotificationCenter.h"

namespace eng {
class Menu;
}
class STBButton;

class LoadingGame : public eng::Layer, public Blockable {
 public:
  static constexpr int kTagBackground = 1;
  static constexpr int kTagLogo = 2;
  static constexpr int kTagLoginMenu = 11;
  // The line that tells the player the game is logging in, where the login button would be.
  static constexpr int kTagStatus = 12;
  static constexpr int kTagLoginButton = 100;
  static constexpr int kLoginMenuZ = 4;
  // Fields of the Java part's login text, in the order they arrive.
  enum LoginField { FIELD_CHANNEL, FIELD_COORD1, FIELD_COORD2, FIELD_COORD3, FIELD_USERNAME, FIELD_SEX, FIELD_PICTURE };
  static constexpr int kLoginFields = 7;

  static std::shared_ptr<eng::Scene> scene();
  static std::shared_ptr<LoadingGame> create() { return eng::create<LoadingGame>(); }
  bool init() override;
  ~LoadingGame() override;

  // --- notification handlers -----------------------------------------------------------------
  // "sendhttp_loading": the Java login succeeded with `text`.
  void sendHttp_Loading(const std::string& text);
  // "login_fail": the player may start the Java login again with the button.
  void loginFail();
  // "gotoMainScene".
  void gotoMainScene();
  // "mainLayerShielded": the login menu's touch.
  void setBlock(bool enable) override;

  // Starts the Java part's login.
  void sendSDKLoading();
  // The login button (tag 100).
  void buttonOver(STBButton* sender);
  // Sends the server's login with the stored text.
  void loginFromJava();
  void keyBackClicked() override;

  bool isLoginInProgress() const { return loginInProgress_; }
  const std::string& getLoginText() const { return loginText_; }
  eng::Menu* getLoginMenu() const { return loginMenu_; }

  // The status line is up from the start of a login until its server request goes out, which
  // shows the request's own waiting text in the same place; a failed platform login takes it
  // down and brings the button back.
  bool isStatusShown() const;
  eng::Node* getStatus() const { return status_; }
  // The lowest point of the breathing logo, in screen points: what is opened over this scene
  // stays below it.
  static float logoBottom();

  // The query of the server's login built from the Java part's text: seven fields split at '$',
  // a missing one empty.
  static std::string loginQuery(const std::string& text);

 private:
  std::string loginText_;
  bool loginInProgress_ = false;
  eng::Menu* loginMenu_ = nullptr;
  eng::Node* status_ = nullptr;
};
