// Builds the whole screen once, in document order: the background layers, the title
// strip, the two columns, then every overlay. Later parts only fill texts and switch
// states on these elements; the lists, effects and parasites come and go inside them.
import { DUREE } from "../../game/tables.js";
import { el } from "./dom.js";

/** @param {string} id @param {string} text */
const stripButton = (id, text) => el("button", { id, cls: "cb", text, type: "button" });

function chrome() {
  const wctl = el(
    "div",
    { id: "wctl" },
    el("button", { id: "wmin", cls: "wb", text: "\u2013", type: "button" }),
    el("button", { id: "wmax", cls: "wb", text: "\u25a1", type: "button" }),
    el("button", { id: "wclose", cls: "wb", text: "\u2715", type: "button" }),
  );
  return el(
    "header",
    { id: "chrome" },
    el("span", { cls: "brand", text: "OLVANE" }),
    el("span", { cls: "sep" }),
    el("span", { id: "chromemeta" }),
    el("span", { cls: "grow" }),
    stripButton("panneau", "MASQUER LE PANNEAU"),
    stripButton("gear", "RÉGLAGES"),
    stripButton("plein", "PLEIN ÉCRAN"),
    wctl,
  );
}

function cardBlock() {
  return el(
    "div",
    { id: "cardwrap" },
    el("div", { id: "halo" }),
    el("div", { id: "braises" }),
    el("div", { id: "ring" }),
    el("div", { id: "card" }, el("span", { cls: "word", text: "olvane" })),
  );
}

function left() {
  const stats = el(
    "div",
    { id: "stats" },
    el("span", {}, el("b", { id: "perclick", text: "0" }), document.createTextNode(" /clic")),
    el("span", {}, el("b", { id: "persec", text: "0" }), document.createTextNode(" /sec")),
  );
  const middle = el(
    "div",
    { id: "lmid", cls: "lmid" },
    el("div", { id: "olvane" }, el("span", { id: "olvanen" }), el("span", { id: "olvaneu" })),
    el("div", { cls: "unit", text: "OLVANE" }),
    stats,
    el("div", { id: "repline" }),
    el("div", { id: "sucreline" }),
    cardBlock(),
    el(
      "div",
      { id: "combowrap" },
      el("span", { id: "combo" }),
      el("span", { id: "combobar" }, el("span", { id: "combofill" })),
    ),
    el("div", { id: "next" }),
  );
  const actus = el(
    "div",
    { id: "actus" },
    el("span", { cls: "pre", text: "actu · " }),
    el("span", { id: "actustxt" }),
  );
  return el(
    "section",
    { cls: "left" },
    el("div", { cls: "ltop" }, el("span", { id: "rank" })),
    middle,
    actus,
  );
}

function right() {
  const tabs = el("nav", { id: "tabs" });
  tabs.setAttribute("role", "tablist");
  // The tab buttons are the views' own (`buildTabs`); the underline runs under them.
  tabs.append(el("span", { id: "tabline" }));
  return el("section", { cls: "right" }, tabs, el("div", { id: "list" }));
}

function coin() {
  return el("div", { id: "golden" }, el("div", { cls: "face" }, el("span", { text: "M" })));
}

function popupBox() {
  return el(
    "div",
    { id: "modal", cls: "overlay" },
    el(
      "div",
      { cls: "box" },
      el("div", { id: "moh", text: "T'étais pas là" }),
      el("div", { id: "mop", text: "Ton olvane a monté sans toi." }),
      el("div", { id: "mob" }),
      el("button", { id: "mok", cls: "btn", text: "OK", type: "button" }),
    ),
  );
}

/** @param {string} id @param {string} colour */
const bar = (id, colour) => el("div", { id, cls: "dbar" }, el("span", { cls: `fill ${colour}` }));

function duelBox() {
  return el(
    "div",
    { id: "duel", cls: "overlay" },
    el(
      "div",
      { cls: "box" },
      el("div", { id: "dtime", text: String(DUREE) }),
      el("div", { id: "dnames" }, el("span", { text: "TOI" }), el("span", { id: "dfoename" })),
      el(
        "div",
        { id: "dscores" },
        el("span", { id: "dme", text: "0" }),
        el("span", { id: "dfoe", text: "0" }),
      ),
      bar("dmebar", "lime"),
      bar("dfoebar", "pink"),
      el("button", { id: "mash", text: "CLIQUE", type: "button" }),
      el("div", { id: "dres" }),
    ),
  );
}

function tutorial() {
  const spot = el("div", { id: "spot" }, el("span", { cls: "pulse" }));
  const card = el(
    "div",
    { id: "tuto" },
    el("div", { id: "tnum" }),
    el("div", { id: "ttitre" }),
    el("div", { id: "ttexte" }),
    el("div", { id: "tutobar" }, el("span", { id: "tutofill" })),
    el(
      "div",
      { cls: "actions" },
      el("button", { id: "tsuivant", cls: "btn", type: "button" }),
      el("button", { id: "tpasser", text: "passer", type: "button" }),
    ),
  );
  return [spot, card];
}

function updateBanner() {
  return el(
    "div",
    { id: "maj" },
    el("div", { cls: "t", text: "Mise à jour disponible" }),
    el("div", { id: "majd" }),
    el(
      "div",
      { cls: "actions" },
      el("button", { id: "majok", text: "METTRE À JOUR", type: "button" }),
      el("button", { id: "majnon", text: "plus tard", type: "button" }),
    ),
  );
}

/** The site's display name reaches the sub-heading when the sign-in is wired. */
function signIn() {
  const id = /** @type {HTMLInputElement} */ (el("input", { id: "cnxid" }));
  Object.assign(id, { type: "text", placeholder: "pseudo ou e-mail", maxLength: 80 });
  Object.assign(id, { required: true, autocomplete: "username", name: "username" });
  const mdp = /** @type {HTMLInputElement} */ (el("input", { id: "cnxmdp" }));
  Object.assign(mdp, { type: "password", placeholder: "mot de passe", maxLength: 200 });
  Object.assign(mdp, { required: true, autocomplete: "current-password", name: "password" });
  const form = el(
    "form",
    { id: "cnxform" },
    el("div", { cls: "h", text: "CONNEXION" }),
    el("div", { id: "cnxsous", cls: "sous" }),
    id,
    mdp,
    el("div", { id: "cnxerr" }),
    el("button", { id: "cnxok", text: "SE CONNECTER", type: "submit" }),
    el("button", { id: "cnxskip", text: "jouer sans compte", type: "button" }),
  );
  form.addEventListener("submit", (event) => event.preventDefault());
  return el("div", { id: "cnx", cls: "overlay" }, form);
}

/** @param {string} label @param {string} sub @param {string} id @param {string} text */
function settingsRow(label, sub, id, text) {
  return el(
    "div",
    { cls: "prow" },
    el("div", { cls: "plabel", text: label }, el("div", { cls: "psub", text: sub })),
    el("button", { id, cls: "pb", text, type: "button" }),
  );
}

function settings() {
  return el(
    "div",
    { id: "params", cls: "overlay" },
    el(
      "div",
      { cls: "box" },
      el("div", { cls: "h", text: "RÉGLAGES" }),
      settingsRow("Bruitages du jeu", "clics, achats, trophées", "mute", "son"),
      settingsRow("Son de la vidéo de fond", "coupé par défaut", "bgson", "musique coupée"),
      settingsRow("Opacité du fond", "0 % à 100 %", "bgop", "fond 50%"),
      settingsRow("Revoir le tutoriel", "5 étapes", "revoir", "tuto"),
      settingsRow("Effacer la partie", "olvane, bâtiments, réputation, sucre", "reset", "reset"),
      el(
        "div",
        { cls: "prow" },
        el("button", { id: "fermeparams", cls: "pb", text: "FERMER", type: "button" }),
      ),
    ),
  );
}

function video() {
  const bg = /** @type {HTMLVideoElement} */ (el("video", { id: "bg" }));
  bg.muted = true;
  bg.loop = true;
  bg.playsInline = true;
  bg.setAttribute("playsinline", "");
  bg.preload = "none";
  return bg;
}

/** Puts the whole screen into the page body. */
export function buildScreen() {
  const app = el("main", { id: "app" }, left(), right());
  document.body.prepend(
    video(),
    el("div", { id: "bgmask" }),
    el("div", { cls: "scan" }),
    chrome(),
    app,
    el("div", { id: "toasts" }),
    el("div", { id: "flash" }),
    el("div", { id: "fx" }),
    coin(),
    el("div", { id: "buff" }),
    popupBox(),
    duelBox(),
    ...tutorial(),
    updateBanner(),
    signIn(),
    settings(),
  );
}
