// Builds the whole screen once, in document order: the background layers, the title
// strip, the two columns, then every overlay. Later parts only fill texts and switch
// states on these elements; the lists, effects and parasites come and go inside them.
import { DUREE } from "../../game/tables.js";
import { el } from "./dom.js";
import { savesBox } from "../saves/box.js";
import { vignette } from "../background/vignette.js";

/** Marks an element that only decorates: screen readers pass it by. */
const HIDDEN = { "aria-hidden": "true" };

/** @param {string} id @param {string} text */
const stripButton = (id, text) => el("button", { id, cls: "cb", text, type: "button" });

/** @param {string} id @param {string} sign @param {string} name */
const windowButton = (id, sign, name) =>
  el("button", { id, cls: "wb", text: sign, type: "button", attrs: { "aria-label": name } });

function chrome() {
  const wctl = el(
    "div",
    { id: "wctl" },
    windowButton("wmin", "\u2013", "Réduire"),
    windowButton("wmax", "\u25a1", "Agrandir ou rétablir"),
    windowButton("wclose", "\u2715", "Fermer le jeu"),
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
    el("div", { id: "halo", attrs: HIDDEN }),
    el("div", { id: "braises", attrs: HIDDEN }),
    el("div", { id: "ring", attrs: HIDDEN }),
    el(
      "div",
      {
        id: "card",
        attrs: {
          role: "button",
          tabindex: "0",
          "aria-label": "Carte olvane",
          "aria-describedby": "stats",
        },
      },
      el("span", { cls: "word", text: "olvane" }),
    ),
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
    // Read when the player goes to it, never said as it runs.
    el(
      "div",
      {
        id: "olvane",
        attrs: { role: "group", "aria-roledescription": "compteur", "aria-label": "Ton olvane" },
      },
      el("span", { id: "olvanen" }),
      el("span", { id: "olvaneu" }),
    ),
    el("div", { cls: "unit", text: "OLVANE", attrs: HIDDEN }),
    stats,
    el("div", { id: "repline" }),
    el("div", { id: "sucreline" }),
    cardBlock(),
    el(
      "div",
      { id: "combowrap" },
      el("span", { id: "combo" }),
      el("span", { id: "combobar", attrs: HIDDEN }, el("span", { id: "combofill" })),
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
  const tabs = el("nav", { id: "tabs", attrs: { role: "tablist", "aria-label": "Vues du jeu" } });
  // The tab buttons are the views' own (`buildTabs`); the underline runs under them.
  tabs.append(el("span", { id: "tabline", attrs: HIDDEN }));
  // Named by the selected tab (`selectTab`); a stop of its own, so that the keyboard
  // scrolls it too when no row takes the focus.
  const list = el("div", { id: "list", attrs: { role: "tabpanel", tabindex: "0" } });
  return el("section", { cls: "right" }, tabs, list);
}

function coin() {
  return el(
    "div",
    { id: "golden", attrs: { role: "button", tabindex: "0", "aria-label": "Pièce de Midas" } },
    el("div", { cls: "face", attrs: HIDDEN }, el("span", { text: "M" })),
  );
}

function popupBox() {
  return el(
    "div",
    { id: "modal", cls: "overlay" },
    el(
      "div",
      { cls: "box", attrs: { ...modal("moh"), "aria-describedby": "mop mob" } },
      el("div", { id: "moh", text: "T'étais pas là" }),
      el("div", { id: "mop", text: "Ton olvane a monté sans toi." }),
      el("div", { id: "mob" }),
      el("button", { id: "mok", cls: "btn", text: "OK", type: "button" }),
    ),
  );
}

/**
 * The attributes of a box that holds the keyboard while it shows.
 * @param {string} [name] id of the element that names it; the box is named later without
 */
const modal = (name) => ({
  role: "dialog",
  "aria-modal": "true",
  ...(name ? { "aria-labelledby": name } : {}),
});

/** @param {string} id @param {string} colour */
const bar = (id, colour) =>
  el("div", { id, cls: "dbar", attrs: HIDDEN }, el("span", { cls: `fill ${colour}` }));

function duelBox() {
  return el(
    "div",
    { id: "duel", cls: "overlay" },
    el(
      "div",
      { id: "duelbox", cls: "box", attrs: modal() },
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
  const spot = el("div", { id: "spot", attrs: HIDDEN }, el("span", { cls: "pulse" }));
  // Beside the game, not over it: the player goes on playing while it shows.
  const card = el(
    "div",
    {
      id: "tuto",
      attrs: { role: "dialog", "aria-labelledby": "ttitre", "aria-describedby": "ttexte" },
    },
    el("div", { id: "tnum" }),
    el("div", { id: "ttitre" }),
    el("div", { id: "ttexte" }),
    el("div", { id: "tutobar", attrs: HIDDEN }, el("span", { id: "tutofill" })),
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
  // A form may not be a dialog: the dialog holds it, and lays out its fields itself.
  const form = el(
    "form",
    { id: "cnxfields" },
    el("div", { id: "cnxh", cls: "h", text: "CONNEXION" }),
    el("div", { id: "cnxsous", cls: "sous" }),
    id,
    mdp,
    el("div", { id: "cnxerr" }),
    el("button", { id: "cnxok", text: "SE CONNECTER", type: "submit" }),
    el("button", { id: "cnxskip", text: "jouer sans compte", type: "button" }),
  );
  form.addEventListener("submit", (event) => event.preventDefault());
  const dialog = el(
    "div",
    { id: "cnxform", attrs: { ...modal("cnxh"), "aria-describedby": "cnxsous" } },
    form,
  );
  return el("div", { id: "cnx", cls: "overlay" }, dialog);
}

/**
 * A setting: its label and sub-label, and its button, named by the label and its own
 * text ("Bruitages du jeu son coupé").
 * @param {string} label
 * @param {string} sub
 * @param {string} id
 * @param {string} text
 */
function settingsRow(label, sub, id, text) {
  return el(
    "div",
    { cls: "prow" },
    el(
      "div",
      { cls: "plabel" },
      el("span", { id: `${id}-nom`, text: label }),
      el("div", { id: `${id}-sous`, cls: "psub", text: sub }),
    ),
    el("button", {
      id,
      cls: "pb",
      text,
      type: "button",
      attrs: { "aria-labelledby": `${id}-nom ${id}`, "aria-describedby": `${id}-sous` },
    }),
  );
}

function settings() {
  return el(
    "div",
    { id: "params", cls: "overlay" },
    el(
      "div",
      { cls: "box", attrs: modal("paramsh") },
      el("div", { id: "paramsh", cls: "h", text: "RÉGLAGES" }),
      settingsRow("Bruitages du jeu", "clics, achats, trophées", "mute", "son"),
      settingsRow("Son de la vidéo de fond", "coupé par défaut", "bgson", "musique coupée"),
      settingsRow("Opacité du fond", "0 % à 100 %", "bgop", "fond 50%"),
      settingsRow("Revoir le tutoriel", "5 étapes", "revoir", "tuto"),
      settingsRow("Effacer la partie", "olvane, bâtiments, réputation, sucre", "reset", "reset"),
      settingsRow("Sauvegardes", "copies, site, export et import", "savouvre", "ouvrir"),
      el(
        "div",
        { cls: "prow" },
        el("button", { id: "fermeparams", cls: "pb", text: "FERMER", type: "button" }),
      ),
    ),
  );
}

function video() {
  const bg = /** @type {HTMLVideoElement} */ (el("video", { id: "bg", attrs: HIDDEN }));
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
    vignette(),
    el("div", { cls: "scan", attrs: HIDDEN }),
    chrome(),
    app,
    // The notifications are said through the live region below, once.
    el("div", { id: "toasts", attrs: HIDDEN }),
    el("div", { id: "annonces", cls: "sr", attrs: { role: "log", "aria-live": "polite" } }),
    el("div", { id: "flash", attrs: HIDDEN }),
    el("div", { id: "fx", attrs: HIDDEN }),
    coin(),
    el("div", { id: "buff" }),
    popupBox(),
    duelBox(),
    ...tutorial(),
    updateBanner(),
    signIn(),
    settings(),
    savesBox(),
  );
}
