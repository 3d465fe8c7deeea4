// The game's whole content. Row order is display order and numbering; ids are keys
// of the saved record and never change.

/** @typedef {{ id: string, name: string, base: number, cps: number }} Building */
/** @typedef {{ id: string, name: string, cost: number, bg: string, fg: string, glow: string }} Skin */
/** @typedef {{ id: string, name: string, cps: number, stake: number }} Foe */
/** @typedef {{ need: number, mult: number, suf: string }} Tier */
/**
 * @typedef {{ id: string, cible: string, need: number, cost: number, x: number,
 *   par?: number, name: string, desc: string }} Boost
 */
/** @typedef {{ id: string, name: string, dur: number, prod?: number, clic?: number }} Buff */

/** @type {readonly Building[]} */
export const UP = [
  { id: "regard", name: "Regard froid", base: 15, cps: 0.1 },
  { id: "casque", name: "Écouteurs dans la rue", base: 100, cps: 1 },
  { id: "ralenti", name: "Marche au ralenti", base: 1100, cps: 8 },
  { id: "phonk", name: "Phonk en fond", base: 12000, cps: 47 },
  { id: "edit", name: "Edit TikTok viral", base: 130000, cps: 260 },
  { id: "toctoc", name: "Toc toc à la porte", base: 4.2e5, cps: 720 },
  { id: "main", name: "Main character", base: 1.4e6, cps: 1400 },
  { id: "soiree", name: "Entrée en soirée", base: 2e7, cps: 7800 },
  { id: "concert", name: "TCHIKI BRRR", base: 3.3e8, cps: 44000 },
  { id: "silence", name: "Silence qui met mal à l’aise", base: 5.1e9, cps: 2.6e5 },
  { id: "quartier", name: "Légende du quartier", base: 7.5e10, cps: 1.6e6 },
  { id: "mythe", name: "Mythe urbain", base: 1e12, cps: 1e7 },
  { id: "culte", name: "Culte en ligne", base: 1.4e13, cps: 6.5e7 },
  { id: "statue", name: "Statue au rond-point", base: 1.7e14, cps: 4.3e8 },
  { id: "dimension", name: "Olvane interdimensionnelle", base: 2.1e15, cps: 2.9e9 },
  { id: "trou", name: "Trou noir de charisme", base: 2.6e16, cps: 2.1e10 },
  { id: "dieu", name: "Dieu du regard", base: 3.1e17, cps: 1.5e11 },
  { id: "concept", name: "Concept abstrait de toi", base: 3.8e18, cps: 1.1e12 },
  { id: "loi", name: "Loi fondamentale", base: 4.6e19, cps: 7.8e12 },
  { id: "oubli", name: "Oubli volontaire de l'univers", base: 5.5e20, cps: 5.5e13 },
  { id: "avant", name: "Avant le big bang", base: 6.6e21, cps: 4e14 },
];

/** Owned counts at which a building's production doubles. */
export const PALIERS = [10, 25, 50, 100, 150, 200];

/** @type {readonly (readonly [number, string])[]} threshold on `total`, name */
export const RANKS = [
  [0, "PNJ"],
  [1e3, "Figurant"],
  [1e4, "Side character"],
  [1e5, "Main character"],
  [1e6, "Sigma"],
  [1e8, "Gigachad"],
  [1e10, "Phénomène"],
  [1e12, "Mythe"],
  [1e14, "Entité"],
  [1e16, "Olvane légendaire"],
  [1e19, "Hors catégorie"],
  [1e22, "Non mesurable"],
  [1e25, "Concept"],
];

/** @param {...string} colours */
const linear = (...colours) => `linear-gradient(140deg, ${colours.join(", ")})`;

/** @type {readonly Skin[]} */
export const SKINS = [
  {
    id: "base",
    name: "Olvane classique",
    cost: 0,
    bg: "#c6f24e",
    fg: "#0a0a0b",
    glow: "#c6f24e55",
  },
  {
    id: "rose",
    name: "Olvane rose",
    cost: 5e4,
    bg: linear("#ff86e4", "#ff2fcb"),
    fg: "#15000f",
    glow: "#ff4fd855",
  },
  {
    id: "cyber",
    name: "Olvane cyber",
    cost: 2e6,
    bg: linear("#6ee7ff", "#3b5bff"),
    fg: "#00121f",
    glow: "#6ee7ff55",
  },
  {
    id: "feu",
    name: "Olvane en feu",
    cost: 5e8,
    bg: linear("#ffb14d", "#ff3d2e"),
    fg: "#1f0a00",
    glow: "#ff612e55",
  },
  {
    id: "vapor",
    name: "Olvane vaporwave",
    cost: 1e11,
    bg: linear("#ff7ad9", "#7a5cff", "#38e8ff"),
    fg: "#12001f",
    glow: "#b478ff55",
  },
  {
    id: "vide",
    name: "Olvane du vide",
    cost: 5e13,
    bg: linear("#2a2a33", "#06060a"),
    fg: "#e6e6ea",
    glow: "#6b6b8055",
  },
  {
    id: "or",
    name: "Olvane légendaire, celle en or",
    cost: 1e16,
    bg: linear("#ffe88a", "#d4a017"),
    fg: "#241a00",
    glow: "#ffd45066",
  },
  {
    id: "matrix",
    name: "Olvane matrice",
    cost: 5e17,
    bg: linear("#0f2a14", "#19ff6b"),
    fg: "#001b06",
    glow: "#19ff6b55",
  },
  {
    id: "sang",
    name: "Olvane sanguine",
    cost: 5e18,
    bg: linear("#ff4d4d", "#5c0000"),
    fg: "#ffe8e8",
    glow: "#ff2a2a55",
  },
  {
    id: "glace",
    name: "Olvane de glace",
    cost: 5e19,
    bg: linear("#dff6ff", "#5fa8d3", "#1b3b6f"),
    fg: "#04121f",
    glow: "#9fdcff55",
  },
  {
    id: "prisme",
    name: "Olvane prisme",
    cost: 5e21,
    bg: "conic-gradient(from 210deg, #ff4fd8, #ffd450, #19ff6b, #6ee7ff, #ff4fd8)",
    fg: "#0a0a0b",
    glow: "#ffffff55",
  },
  {
    id: "rien",
    name: "Olvane de rien du tout",
    cost: 5e23,
    bg: "#0a0a0b",
    fg: "#1a1a1c",
    glow: "#ffffff14",
  },
];

/** @type {readonly Foe[]} */
export const FOES = [
  { id: "pnj", name: "Random PNJ", cps: 3.4, stake: 1e4 },
  { id: "tiktok", name: "TikTokeur en tenue", cps: 5.2, stake: 5e6 },
  { id: "sigma", name: "Sigma du lycée", cps: 7.0, stake: 1e9 },
  { id: "mimzu", name: "Mimzù", cps: 7.9, stake: 1e11 },
  { id: "midas", name: "MIDAS", cps: 8.8, stake: 1e13 },
  { id: "toi", name: "Toi, mais en mieux", cps: 10.4, stake: 1e16 },
  { id: "vide", name: "Le Vide", cps: 12.1, stake: 1e19 },
  { id: "brulin", name: "Coach Brulin", cps: 14.0, stake: 1e22 },
];

/** Length of a duel, in seconds. */
export const DUREE = 6;

/** @type {readonly Tier[]} */
export const TIERS = [
  { need: 1, mult: 10, suf: "renforcé" },
  { need: 10, mult: 100, suf: "pro" },
  { need: 50, mult: 1000, suf: "ultime" },
  { need: 100, mult: 1e4, suf: "mythique" },
];

/** Click boosts: [clicks needed, cost]. */
export const CLICS = [
  [100, 5e3],
  [1000, 5e5],
  [1e4, 5e7],
  [5e4, 5e9],
];

/** @type {readonly (readonly [number, number, number, string])[]} [trophies needed, cost, par, nom] */
export const CHATS = [
  [5, 1e6, 0.01, "assistant"],
  [10, 1e9, 0.02, "manager"],
  [20, 1e12, 0.03, "directeur"],
  [30, 1e15, 0.05, "PDG"],
];

/** One sugar ripens every real hour. */
export const SUCRE_MS = 3600000;

/** Each sugar level adds 1 % to its building's production. */
export const NIVEAU_BONUS = 0.01;

/** @type {readonly Buff[]} */
export const BUFFS = [
  { id: "frenesie", name: "FRÉNÉSIE ×7", dur: 77, prod: 7 },
  { id: "beni", name: "CLIC BÉNI ×777", dur: 13, clic: 777 },
  { id: "pluie", name: "PLUIE D'OLVANE", dur: 0 },
  { id: "ruee", name: "RUÉE ×25", dur: 33, prod: 25 },
  { id: "sniper", name: "DOIGT SNIPER ×77", dur: 22, clic: 77 },
  { id: "eveil", name: "ÉVEIL ×3", dur: 180, prod: 3 },
];

/** @returns {Boost[]} building boosts, then click boosts, then cat boosts */
function makeBoosts() {
  /** @type {Boost[]} */
  const boosts = [];
  for (const u of UP) {
    for (const tier of TIERS) {
      boosts.push({
        id: `${u.id}-${tier.need}`,
        cible: u.id,
        need: tier.need,
        cost: u.base * tier.mult,
        x: 2,
        name: `${u.name} ${tier.suf}`,
        desc: `production de « ${u.name} » ×2`,
      });
    }
  }
  CLICS.forEach(([need, cost], i) => {
    boosts.push({
      id: `clic-${i}`,
      cible: "clic",
      need,
      cost,
      x: 2,
      name: `Doigt niveau ${i + 2}`,
      desc: `olvane par clic ×2 · demande ${need} clics`,
    });
  });
  CHATS.forEach(([need, cost, par, nom], i) => {
    boosts.push({
      id: `chat-${i}`,
      cible: "chat",
      need,
      cost,
      x: 1,
      par,
      name: `Chat ${nom}`,
      desc: `+${Math.round(par * 100)} % de production par trophée · demande ${need} trophées`,
    });
  });
  return boosts;
}

/** @type {readonly Boost[]} */
export const BOOSTS = makeBoosts();
