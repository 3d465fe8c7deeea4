// The account's part of the start-up, once the record is loaded and the offline gain
// credited: the leaderboard tab, the site's side of the saves box, the sign-in form,
// the two-minute timer and the launch decision.
import { store } from "../game/store.js";
import { registerView } from "../ui/views/list.js";
import { useSiteSaves } from "../ui/saves/panel.js";
import { montreConnexion, wireForm } from "./form.js";
import { OFFLINE_KEY, chargeSession, connecte } from "./session.js";
import { reprendsVersion, versionsDuSite } from "./saves.js";
import { lanceSynchro, synchronise } from "./sync.js";
import * as clt from "./view.js";
import "./view.css";

export function startAccount() {
  registerView("clt", clt);
  useSiteSaves({ signedIn: connecte, list: versionsDuSite, take: reprendsVersion });
  wireForm();
  chargeSession();
  lanceSynchro();
  if (connecte()) synchronise();
  else if (store(OFFLINE_KEY) === undefined) montreConnexion();
}
