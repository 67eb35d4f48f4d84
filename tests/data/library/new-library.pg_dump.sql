--
-- PostgreSQL database dump
--

\restrict KEY

-- Dumped from database version N
-- Dumped by pg_dump version N

SET statement_timeout = 0;
SET lock_timeout = 0;
SET idle_in_transaction_session_timeout = 0;
SET client_encoding = 'UTF8';
SET standard_conforming_strings = on;
SELECT pg_catalog.set_config('search_path', '', false);
SET check_function_bodies = false;
SET xmloption = content;
SET client_min_messages = warning;
SET row_security = off;

SET default_tablespace = '';

SET default_table_access_method = heap;

--
-- Name: SpellCasters; Type: TABLE; Schema: public; Owner: LOGIN
--

CREATE TABLE public."SpellCasters" (
    rowid bigint NOT NULL,
    "Spellbook" text,
    "Lvl" text,
    "Race" text,
    "Class" text,
    "First" text,
    "Second" text,
    "Third" text,
    "Fourth" text,
    "Fifth" text,
    "Sixth" text,
    "Seventh" text,
    "Eighth" text,
    "Ninth" text
);


ALTER TABLE public."SpellCasters" OWNER TO LOGIN;

--
-- Name: SpellCasters_rowid_seq; Type: SEQUENCE; Schema: public; Owner: LOGIN
--

ALTER TABLE public."SpellCasters" ALTER COLUMN rowid ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public."SpellCasters_rowid_seq"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: SpellandSphere; Type: TABLE; Schema: public; Owner: LOGIN
--

CREATE TABLE public."SpellandSphere" (
    rowid bigint NOT NULL,
    "Name" text,
    "Sphere" text
);


ALTER TABLE public."SpellandSphere" OWNER TO LOGIN;

--
-- Name: SpellandSphere_rowid_seq; Type: SEQUENCE; Schema: public; Owner: LOGIN
--

ALTER TABLE public."SpellandSphere" ALTER COLUMN rowid ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public."SpellandSphere_rowid_seq"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: Spellbook; Type: TABLE; Schema: public; Owner: LOGIN
--

CREATE TABLE public."Spellbook" (
    rowid bigint NOT NULL,
    "Caster" text,
    "SpellName" text
);


ALTER TABLE public."Spellbook" OWNER TO LOGIN;

--
-- Name: Spellbook_rowid_seq; Type: SEQUENCE; Schema: public; Owner: LOGIN
--

ALTER TABLE public."Spellbook" ALTER COLUMN rowid ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public."Spellbook_rowid_seq"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: Spells; Type: TABLE; Schema: public; Owner: LOGIN
--

CREATE TABLE public."Spells" (
    rowid bigint NOT NULL,
    "Name" text,
    "Lvl" text,
    "Frequency" text,
    "Book" text,
    "Page" text,
    "Components" text,
    "Range" text,
    "Duration" text,
    "Area of Effect" text,
    "Casting Time" text,
    "Casting Time Type" text,
    "Saving Throw" text,
    "Description" text,
    "Author" text
);


ALTER TABLE public."Spells" OWNER TO LOGIN;

--
-- Name: Spells_rowid_seq; Type: SEQUENCE; Schema: public; Owner: LOGIN
--

ALTER TABLE public."Spells" ALTER COLUMN rowid ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public."Spells_rowid_seq"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: Sphere Names; Type: TABLE; Schema: public; Owner: LOGIN
--

CREATE TABLE public."Sphere Names" (
    rowid bigint NOT NULL,
    "Sphere_Name" text
);


ALTER TABLE public."Sphere Names" OWNER TO LOGIN;

--
-- Name: TABLE "Sphere Names"; Type: COMMENT; Schema: public; Owner: LOGIN
--

COMMENT ON TABLE public."Sphere Names" IS 'TW Viewer spell library, version 2';


--
-- Name: Sphere Names_rowid_seq; Type: SEQUENCE; Schema: public; Owner: LOGIN
--

ALTER TABLE public."Sphere Names" ALTER COLUMN rowid ADD GENERATED ALWAYS AS IDENTITY (
    SEQUENCE NAME public."Sphere Names_rowid_seq"
    START WITH 1
    INCREMENT BY 1
    NO MINVALUE
    NO MAXVALUE
    CACHE 1
);


--
-- Name: SpellCasters SpellCasters_pkey; Type: CONSTRAINT; Schema: public; Owner: LOGIN
--

ALTER TABLE ONLY public."SpellCasters"
    ADD CONSTRAINT "SpellCasters_pkey" PRIMARY KEY (rowid);


--
-- Name: SpellandSphere SpellandSphere_pkey; Type: CONSTRAINT; Schema: public; Owner: LOGIN
--

ALTER TABLE ONLY public."SpellandSphere"
    ADD CONSTRAINT "SpellandSphere_pkey" PRIMARY KEY (rowid);


--
-- Name: Spellbook Spellbook_pkey; Type: CONSTRAINT; Schema: public; Owner: LOGIN
--

ALTER TABLE ONLY public."Spellbook"
    ADD CONSTRAINT "Spellbook_pkey" PRIMARY KEY (rowid);


--
-- Name: Spells Spells_pkey; Type: CONSTRAINT; Schema: public; Owner: LOGIN
--

ALTER TABLE ONLY public."Spells"
    ADD CONSTRAINT "Spells_pkey" PRIMARY KEY (rowid);


--
-- Name: Sphere Names Sphere Names_pkey; Type: CONSTRAINT; Schema: public; Owner: LOGIN
--

ALTER TABLE ONLY public."Sphere Names"
    ADD CONSTRAINT "Sphere Names_pkey" PRIMARY KEY (rowid);


--
-- Name: TW_SpellCasters_Spellbook; Type: INDEX; Schema: public; Owner: LOGIN
--

CREATE INDEX "TW_SpellCasters_Spellbook" ON public."SpellCasters" USING btree (lower(("Spellbook" COLLATE "C")));


--
-- Name: TW_SpellandSphere_Name; Type: INDEX; Schema: public; Owner: LOGIN
--

CREATE INDEX "TW_SpellandSphere_Name" ON public."SpellandSphere" USING btree (lower(("Name" COLLATE "C")));


--
-- Name: TW_Spellbook_Caster; Type: INDEX; Schema: public; Owner: LOGIN
--

CREATE INDEX "TW_Spellbook_Caster" ON public."Spellbook" USING btree (lower(("Caster" COLLATE "C")));


--
-- Name: TW_Spells_Name; Type: INDEX; Schema: public; Owner: LOGIN
--

CREATE UNIQUE INDEX "TW_Spells_Name" ON public."Spells" USING btree (lower(("Name" COLLATE "C")));


--
-- Name: TW_Spells_Text; Type: INDEX; Schema: public; Owner: LOGIN
--

CREATE INDEX "TW_Spells_Text" ON public."Spells" USING gin (to_tsvector('simple'::regconfig, regexp_replace(
CASE
    WHEN (((((((((((((((COALESCE("Name", ''::text) || ' '::text) || COALESCE("Description", ''::text)) || ' '::text) || COALESCE("Components", ''::text)) || ' '::text) || COALESCE("Range", ''::text)) || ' '::text) || COALESCE("Duration", ''::text)) || ' '::text) || COALESCE("Area of Effect", ''::text)) || ' '::text) || COALESCE("Saving Throw", ''::text)) || ' '::text) || COALESCE("Author", ''::text)) !~ '[^\x01-\x7f]'::text) THEN lower((((((((((((((((COALESCE("Name", ''::text) || ' '::text) || COALESCE("Description", ''::text)) || ' '::text) || COALESCE("Components", ''::text)) || ' '::text) || COALESCE("Range", ''::text)) || ' '::text) || COALESCE("Duration", ''::text)) || ' '::text) || COALESCE("Area of Effect", ''::text)) || ' '::text) || COALESCE("Saving Throw", ''::text)) || ' '::text) || COALESCE("Author", ''::text)) COLLATE "C"))
    WHEN (((((((((((((((COALESCE("Name", ''::text) || ' '::text) || COALESCE("Description", ''::text)) || ' '::text) || COALESCE("Components", ''::text)) || ' '::text) || COALESCE("Range", ''::text)) || ' '::text) || COALESCE("Duration", ''::text)) || ' '::text) || COALESCE("Area of Effect", ''::text)) || ' '::text) || COALESCE("Saving Throw", ''::text)) || ' '::text) || COALESCE("Author", ''::text)) ~ '[ÆØßæøĐ-đĦ-ħı-ĳŁ-łŒ-œŦ-ŧſǢ-ǣǼ-ǿẛẞ]'::text) THEN replace(replace(replace(replace(replace(replace(replace(replace(translate(lower((regexp_replace(NORMALIZE(((((((((((((((COALESCE("Name", ''::text) || ' '::text) || COALESCE("Description", ''::text)) || ' '::text) || COALESCE("Components", ''::text)) || ' '::text) || COALESCE("Range", ''::text)) || ' '::text) || COALESCE("Duration", ''::text)) || ' '::text) || COALESCE("Area of Effect", ''::text)) || ' '::text) || COALESCE("Saving Throw", ''::text)) || ' '::text) || COALESCE("Author", ''::text)), NFD), '[̀-ͯ҃-҉֑-ֽֿׁ-ׂׄ-ׇׅؐ-ًؚ-ٰٟۖ-ۜ۟-ۤۧ-۪ۨ-ܑۭܰ-݊ަ-ް߫-߽߳ࠖ-࠙ࠛ-ࠣࠥ-ࠧࠩ-࡙࠭-࡛࢘-࢟࣊-ࣣ࣡-ःऺ-़ा-ॏ॑-ॗॢ-ॣঁ-ঃ়া-ৄে-ৈো-্ৗৢ-ৣ৾ਁ-ਃ਼ਾ-ੂੇ-ੈੋ-੍ੑੰ-ੱੵઁ-ઃ઼ા-ૅે-ૉો-્ૢ-ૣૺ-૿ଁ-ଃ଼ା-ୄେ-ୈୋ-୍୕-ୗୢ-ୣஂா-ூெ-ைொ-்ௗఀ-ఄ఼ా-ౄె-ైొ-్ౕ-ౖౢ-ౣಁ-ಃ಼ಾ-ೄೆ-ೈೊ-್ೕ-ೖೢ-ೣഀ-ഃ഻-഼ാ-ൄെ-ൈൊ-്ൗൢ-ൣඁ-ඃ්ා-ුූෘ-ෟෲ-ෳัิ-ฺ็-๎ັິ-ຼ່-ໍ༘-༹༙༵༷༾-༿ཱ-྄྆-྇ྍ-ྗྙ-ྼ࿆ါ-ှၖ-ၙၞ-ၠၢ-ၤၧ-ၭၱ-ၴႂ-ႍႏႚ-ႝ፝-፟ᜒ-᜕ᜲ-᜴ᝒ-ᝓᝲ-ᝳ឴-៓៝᠋-᠍᠏ᢅ-ᢆᢩᤠ-ᤫᤰ-᤻ᨗ-ᨛᩕ-ᩞ᩠-᩿᩼᪰-ᫎᬀ-ᬄ᬴-᭄᭫-᭳ᮀ-ᮂᮡ-ᮭ᯦-᯳ᰤ-᰷᳐-᳔᳒-᳨᳭᳴᳷-᳹᷀-᷿⃐-⃰⳯-⵿⳱ⷠ-〪ⷿ-゙〯-゚꙯-꙲ꙴ-꙽ꚞ-ꚟ꛰-꛱ꠂ꠆ꠋꠣ-ꠧ꠬ꢀ-ꢁꢴ-ꣅ꣠-꣱ꣿꤦ-꤭ꥇ-꥓ꦀ-ꦃ꦳-꧀ꧥꨩ-ꨶꩃꩌ-ꩍꩻ-ꩽꪰꪲ-ꪴꪷ-ꪸꪾ-꪿꫁ꫫ-ꫯꫵ-꫶ꯣ-ꯪ꯬-꯭ﬞ︀-️︠-︯﻿]'::text, ''::text, 'g'::text) COLLATE "C")), 'ØøĐđĦħıŁłŦŧſ'::text, 'ooddhhilltts'::text), 'Æ'::text, 'ae'::text), 'ß'::text, 'ss'::text), 'æ'::text, 'ae'::text), 'Ĳ'::text, 'ij'::text), 'ĳ'::text, 'ij'::text), 'Œ'::text, 'oe'::text), 'œ'::text, 'oe'::text), 'ẞ'::text, 'ss'::text)
    ELSE lower((regexp_replace(NORMALIZE(((((((((((((((COALESCE("Name", ''::text) || ' '::text) || COALESCE("Description", ''::text)) || ' '::text) || COALESCE("Components", ''::text)) || ' '::text) || COALESCE("Range", ''::text)) || ' '::text) || COALESCE("Duration", ''::text)) || ' '::text) || COALESCE("Area of Effect", ''::text)) || ' '::text) || COALESCE("Saving Throw", ''::text)) || ' '::text) || COALESCE("Author", ''::text)), NFD), '[̀-ͯ҃-҉֑-ֽֿׁ-ׂׄ-ׇׅؐ-ًؚ-ٰٟۖ-ۜ۟-ۤۧ-۪ۨ-ܑۭܰ-݊ަ-ް߫-߽߳ࠖ-࠙ࠛ-ࠣࠥ-ࠧࠩ-࡙࠭-࡛࢘-࢟࣊-ࣣ࣡-ःऺ-़ा-ॏ॑-ॗॢ-ॣঁ-ঃ়া-ৄে-ৈো-্ৗৢ-ৣ৾ਁ-ਃ਼ਾ-ੂੇ-ੈੋ-੍ੑੰ-ੱੵઁ-ઃ઼ા-ૅે-ૉો-્ૢ-ૣૺ-૿ଁ-ଃ଼ା-ୄେ-ୈୋ-୍୕-ୗୢ-ୣஂா-ூெ-ைொ-்ௗఀ-ఄ఼ా-ౄె-ైొ-్ౕ-ౖౢ-ౣಁ-ಃ಼ಾ-ೄೆ-ೈೊ-್ೕ-ೖೢ-ೣഀ-ഃ഻-഼ാ-ൄെ-ൈൊ-്ൗൢ-ൣඁ-ඃ්ා-ුූෘ-ෟෲ-ෳัิ-ฺ็-๎ັິ-ຼ່-ໍ༘-༹༙༵༷༾-༿ཱ-྄྆-྇ྍ-ྗྙ-ྼ࿆ါ-ှၖ-ၙၞ-ၠၢ-ၤၧ-ၭၱ-ၴႂ-ႍႏႚ-ႝ፝-፟ᜒ-᜕ᜲ-᜴ᝒ-ᝓᝲ-ᝳ឴-៓៝᠋-᠍᠏ᢅ-ᢆᢩᤠ-ᤫᤰ-᤻ᨗ-ᨛᩕ-ᩞ᩠-᩿᩼᪰-ᫎᬀ-ᬄ᬴-᭄᭫-᭳ᮀ-ᮂᮡ-ᮭ᯦-᯳ᰤ-᰷᳐-᳔᳒-᳨᳭᳴᳷-᳹᷀-᷿⃐-⃰⳯-⵿⳱ⷠ-〪ⷿ-゙〯-゚꙯-꙲ꙴ-꙽ꚞ-ꚟ꛰-꛱ꠂ꠆ꠋꠣ-ꠧ꠬ꢀ-ꢁꢴ-ꣅ꣠-꣱ꣿꤦ-꤭ꥇ-꥓ꦀ-ꦃ꦳-꧀ꧥꨩ-ꨶꩃꩌ-ꩍꩻ-ꩽꪰꪲ-ꪴꪷ-ꪸꪾ-꪿꫁ꫫ-ꫯꫵ-꫶ꯣ-ꯪ꯬-꯭ﬞ︀-️︠-︯﻿]'::text, ''::text, 'g'::text) COLLATE "C"))
END, '[^a-z0-9]+'::text, ' '::text, 'g'::text)));


--
-- PostgreSQL database dump complete
--

\unrestrict KEY

