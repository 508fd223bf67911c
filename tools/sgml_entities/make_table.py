#!/usr/bin/env python3
"""Writes data/sgml_entities.txt, the entity table of the entity-encoded text form.

The code points of the HTML names come from Python's copy of the public tables
(html.entities: name2codepoint is HTML 4.01, html5 the WHATWG named references);
the names HTML lacks, and the older SGML code points kept for compatibility,
are listed here. Run it again only when the lists below change:

    python3 tools/sgml_entities/make_table.py > data/sgml_entities.txt
"""
import html.entities
import sys

# Further WHATWG names the form knows, by Unicode block.
WHATWG_NAMES = [
    ("Basic Latin", """excl num dollar percnt apos lpar rpar ast plus comma period sol colon semi equals quest commat lsqb bsol rsqb lowbar grave lcub verbar rcub"""),
    ("Latin-1", """Dot die half"""),
    ("Latin Extended-A", """Amacr amacr Abreve abreve Aogon aogon Cacute cacute Ccirc ccirc Cdot cdot Ccaron ccaron Dcaron dcaron Dstrok dstrok Emacr emacr Edot edot Eogon eogon Ecaron ecaron Gcirc gcirc Gbreve gbreve Gdot gdot Gcedil Hcirc hcirc Hstrok hstrok Itilde itilde Imacr imacr Iogon iogon Idot inodot inodot IJlig ijlig Jcirc jcirc Kcedil kcedil kgreen Lacute lacute Lcedil lcedil Lcaron lcaron Lmidot lmidot Lstrok lstrok Nacute nacute Ncedil ncedil Ncaron ncaron napos ENG eng Omacr omacr Odblac odblac Racute racute Rcedil rcedil Rcaron rcaron Sacute sacute Scirc scirc Scedil scedil Tcedil tcedil Tcaron tcaron Tstrok tstrok Utilde utilde Umacr umacr Ubreve ubreve Uring uring Udblac udblac Uogon uogon Wcirc wcirc Ycirc ycirc Zacute zacute Zdot zdot Zcaron zcaron"""),
    ("Latin Extended-B", """gacute"""),
    ("Spacing modifiers", """caron breve dot ring ogon dblac"""),
    ("Greek", """epsi sigmav upsi thetav phiv kappav rhov"""),
    ("Cyrillic", """IOcy DJcy GJcy Jukcy DScy Iukcy YIcy Jsercy LJcy NJcy TSHcy KJcy Ubrcy DZcy Acy Bcy Vcy Gcy Dcy IEcy ZHcy Zcy Icy Jcy Kcy Lcy Mcy Ncy Ocy Pcy Rcy Scy Tcy Ucy Fcy KHcy TScy CHcy SHcy SHCHcy HARDcy Ycy SOFTcy Ecy YUcy YAcy acy bcy vcy gcy dcy iecy zhcy zcy icy jcy kcy lcy mcy ncy ocy pcy rcy scy tcy ucy fcy khcy tscy chcy shcy shchcy hardcy ycy softcy ecy yucy yacy iocy djcy gjcy jukcy dscy iukcy yicy jsercy ljcy njcy tshcy kjcy ubrcy dzcy"""),
    ("General Punctuation", """emsp13 emsp14 numsp puncsp hairsp dash horbar Verbar lsquor ldquor nldr mldr tprime bprime caret hybull"""),
    ("Combining marks for symbols", """tdot DotDot"""),
    ("Letterlike symbols", """incare hamilt planck lagran ell numero copysr rx bernou phmmat order aleph beth gimel daleth"""),
    ("Number forms", """frac13 frac23 frac15 frac25 frac35 frac45 frac16 frac56 frac18 frac38 frac58 frac78"""),
    ("Arrows", """varr nwarr nearr nlarr nrarr rarrw Larr Rarr larrtl rarrtl map larrhk rarrhk larrlp rarrlp harrw nharr lsh rsh cularr curarr olarr orarr lharu lhard uharr uharl rharu rhard dharr dharl nlArr nhArr nrArr iff vArr lAarr rAarr"""),
    ("Mathematical operators", """comp nexist coprod mnplus plusdo setmn ssetmn compfn vprop angmsd angsph mid nmid par spar npar nspar conint becaus thksim bsim wreath nsim sime nsime ncong ap thkap nap ape bcong bump bumpe esdot eDot efDot erDot colone ecolon ecir cire wedgeq trie nequiv lE gE lnE gnE Lt Gt twixt nlt ngt nle nge lsim gsim lg gl pr sc sccue prsim scsim npr nsc nsup nsube nsupe subne supne uplus sqsub sqsup sqsube sqsupe sqcap sqcup ominus osol odot ocir oast odash plusb minusb timesb sdotb vdash dashv top bottom models vDash Vdash Vvdash nvdash nvDash nVdash nVDash vltri vrtri ltrie rtrie mumap intcal veebar diam sstarf divonx bowtie ltimes rtimes lthree rthree bsime cuvee cuwed Sub Sup Cap Cup fork Ll Gg leg gel cuepr cuesc lnsim gnsim prnsim scnsim nltri nrtri nltrie nrtrie vellip"""),
    ("Miscellaneous technical", """Barwed drcrop dlcrop urcrop ulcrop telrec target ulcorn urcorn dlcorn drcorn frown sfrown smile ssmile"""),
    ("Control pictures and enclosed", """blank oS"""),
    ("Box drawing", """boxh boxv boxdr boxdl boxur boxul boxvr boxvl boxhd boxhu boxvh boxH boxV boxdR boxDr boxDR boxdL boxDl boxDL boxuR boxUr boxUR boxuL boxUl boxUL boxvR boxVr boxVR boxvL boxVl boxVL boxHd boxhD boxHD boxHu boxhU boxHU boxvH boxVh boxVH"""),
    ("Block elements", """uhblk lhblk block blk14 blk12 blk34"""),
    ("Geometric shapes", """squ square squf rect marker xutri utrif utri rtrif rtri xdtri dtrif dtri ltrif ltri cir"""),
    ("Miscellaneous symbols", """starf star phone female male sung flat natur sharp"""),
    ("Dingbats", """check cross malt sext"""),
    ("Alphabetic presentation forms", """fflig filig fllig ffilig ffllig"""),
]

# Names HTML does not define, or defines with another code point (ISO 8879 sets).
SGML_NAMES = """
    vtab 000b page 000c hyphen 002d sbsol 005c gcedil 0123 Ocaron 01d1 ocaron 01d2 schwa 0259
    apos 02bc Aacgr 0386 Eacgr 0388 EEacgr 0389 Iacgr 038a Oacgr 038c Uacgr 038e OHacgr 038f
    idiagr 0390 Agr 0391 Bgr 0392 Ggr 0393 b.Gamma 0393 Dgr 0394 b.Delta 0394 Egr 0395 Zgr 0396
    EEgr 0397 THgr 0398 b.Theta 0398 Igr 0399 Kgr 039a Lgr 039b b.Lambda 039b Mgr 039c Ngr 039d
    Xgr 039e b.Xi 039e Ogr 039f Pgr 03a0 b.Pi 03a0 Rgr 03a1 Sgr 03a3 b.Sigma 03a3 Tgr 03a4
    Ugr 03a5 Upsi 03a5 b.Upsi 03a5 PHgr 03a6 b.Phi 03a6 KHgr 03a7 PSgr 03a8 b.Psi 03a8 OHgr 03a9
    b.Omega 03a9 Idigr 03aa Udigr 03ab aacgr 03ac eacgr 03ad eeacgr 03ae iacgr 03af udiagr 03b0
    agr 03b1 b.alpha 03b1 b.beta 03b2 bgr 03b2 b.gamma 03b3 ggr 03b3 b.delta 03b4 dgr 03b4
    b.epsi 03b5 b.epsis 03b5 b.epsiv 03b5 egr 03b5 b.zeta 03b6 zgr 03b6 b.eta 03b7 eegr 03b7
    b.thetas 03b8 thetas 03b8 thgr 03b8 b.iota 03b9 igr 03b9 b.kappa 03ba kgr 03ba b.lambda 03bb
    lgr 03bb b.mu 03bc mgr 03bc b.nu 03bd ngr 03bd b.xi 03be xgr 03be ogr 03bf b.pi 03c0
    pgr 03c0 b.rho 03c1 rgr 03c1 b.sigmav 03c2 sfgr 03c2 b.sigma 03c3 sgr 03c3 b.tau 03c4
    tgr 03c4 b.upsi 03c5 ugr 03c5 b.phis 03c6 phgr 03c6 phis 03c6 b.chi 03c7 khgr 03c7
    b.psi 03c8 psgr 03c8 ohgr 03c9 idigr 03ca udigr 03cb oacgr 03cc uacgr 03cd b.omega 03ce
    ohacgr 03ce b.thetav 03d1 b.phiv 03d5 b.piv 03d6 b.gammad 03dc gammad 03dc b.kappav 03f0
    b.rhov 03f1 Edotb 1eb8 edotb 1eb9 Odotb 1ecc odotb 1ecd rsquor 2018 rdquor 201c vprime 2032
    ohm 2126 angst 212b xhArr 2194 xharr 2194 drarr 2198 dlarr 2199 rlarr2 21c4 lrarr2 21c6
    larr2 21c7 uarr2 21c8 rarr2 21c9 darr2 21ca lrhar2 21cb rlhar2 21cc xlArr 21d0 xrArr 21d2
    epsis 220a bepsi 220d amalg 2210 samalg 2210 ang90 221f les 2264 ges 2265 lne 2268 lvnE 2268
    gne 2269 gvnE 2269 nles 2270 nges 2271 cupre 227c pre 227c sce 227d subE 2286 supE 2287
    nsubE 2288 nsupE 2289 subnE 228a vsubnE 228a vsubne 228a supnE 228b vsupnE 228b vsupne 228b
    barwed 22bc ldot 22d6 gsdot 22d7 els 22dc egs 22dd npre 22e0 nsce 22e1 squarf 25a0
    diamondf 25c6 xcirc 25cb circlef 25cf circlefl 25d0 circlefr 25d1 circlefb 25d2
    circleft 25d3 lozf 2726 loz 2727
"""

MARKS = [("acute", 0x301), ("breve", 0x306), ("bring", 0x32F), ("caron", 0x30C),
         ("circ", 0x302), ("dot", 0x307), ("grave", 0x300), ("macr", 0x304),
         ("tilde", 0x303), ("uml", 0x308)]

SCHWA = [("schwaacute", [0x259, 0x301]), ("schwadgrave", [0x259, 0x30F]),
         ("schwagrave", [0x259, 0x300]), ("schwamacr", [0x259, 0x304])]


def records():
    """(name, code points) in the order that decides between records of one name."""
    html4 = sorted(html.entities.name2codepoint.items())
    assert len(html4) == 252
    out = [(n, [c]) for n, c in html4]

    whatwg = []
    for block, names in WHATWG_NAMES:
        for n in names.split():
            cps = [ord(ch) for ch in html.entities.html5[n + ";"]]
            assert len(cps) == 1, n
            whatwg.append((n, cps))
    assert len(whatwg) == 568
    out += whatwg

    words = SGML_NAMES.split()
    sgml = [(words[i], [int(words[i + 1], 16)]) for i in range(0, len(words), 2)]
    assert len(sgml) == 191
    out += sgml

    letters = [chr(c) for c in range(ord("A"), ord("Z") + 1)] + \
              [chr(c) for c in range(ord("a"), ord("z") + 1)]
    out += [(l + word, [ord(l), mark]) for l in letters for word, mark in MARKS]
    out += SCHWA
    return out


def main():
    recs = records()
    assert len(recs) == 1535
    # Stable sort: a name with two records keeps the earlier group first.
    recs.sort(key=lambda r: r[0].encode("ascii"))
    for name, cps in recs:
        assert 1 <= len(name) <= 11 and len(cps) <= 2, name
    w = sys.stdout.write
    w("# Entity table of the entity-encoded text form: name, then its code points (hex).\n")
    w("# Sorted by name in byte order; of two records with one name, decoding takes the first.\n")
    w("# Generated by tools/sgml_entities/make_table.py.\n")
    for name, cps in recs:
        w("%s\t%s\n" % (name, " ".join("%04x" % c for c in cps)))


if __name__ == "__main__":
    main()
