// The news line's joke headlines, in table order.
export const ACTUS = [
  "des témoins affirment t'avoir vu marcher au ralenti sans raison",
  "un sondage révèle que 3 personnes sur 4 ont ressenti ton regard",
  "ton silence a été classé patrimoine immatériel du quartier",
  "la mairie envisage de renommer une rue d'après ton entrée en soirée",
  "des chercheurs ne parviennent pas à mesurer ton olvane avec le matériel actuel",
  "un influenceur tente de copier ta démarche, échoue, supprime sa chaîne",
  "ton edit TikTok a fait pleurer un modérateur",
  "les PNJ du secteur demandent une compensation",
  "un chat te suit depuis mardi, personne ne sait pourquoi",
  "rumeur: tu aurais soutenu un regard pendant 11 secondes sans cligner",
  "le phonk que tu écoutes a été réédité à cause de toi",
  "des parasites d'olvane ont été signalés près de chez toi",
  "ton olvane dorée a été aperçue, puis plus rien",
  "on a frappé à ta porte trois fois, personne n'a osé ouvrir",
  "ton compte a été suspendu pour excès d'olvane, tu es déjà revenu",
  "des spécialistes parlent de mimzuitisme aigu dans le quartier",
  "kicékéla, demande un voisin qui te voit passer tous les jours",
  "un sigma du lycée demande un match revanche",
  "MIDAS refuse tout commentaire",
  "le conseil municipal n'ose plus prononcer ton pseudo",
];

/** A headline drawn uniformly; the same one may come twice in a row. @param {number} r in [0, 1) */
export const actuAt = (r) => ACTUS[Math.floor(r * ACTUS.length)];
