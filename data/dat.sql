-- Orvanta configuration database: schema, component templates and a first configuration.
-- The build turns this file into build/bin/dat.db (sqlite3 ".read"); the tests load it with
-- sqlite3_exec. Keep it to plain SQL that both accept.
--
-- This is the schema as it stood before files carried a version (PRAGMA user_version 0), and it
-- stays so: sellers' files of that version exist. Every later table or component row is a step
-- in src/config/ConfigSchema.cpp, which the build applies to this file and the program applies
-- to an older file at start; added here instead, a seller's file would never get it.
--
-- Every template is a value text in its component's stored layout. Line breaks inside stored
-- texts are CR LF: the texts below are written with plain line breaks and turned into CR LF by
-- replace(..., char(10), char(13,10)). Texts that the layouts store escaped (content texts,
-- sentence and paragraph sources, label texts) go through the same substitutions as the program
-- uses: "=" -> "%3D", "<" -> "%3C", "/>" -> "%2F%3E", ">" -> "%3E", "&nbsp;" -> "&amp;nbsp;".
PRAGMA journal_mode = DELETE;
BEGIN TRANSACTION;
CREATE TABLE 组件配置表 (
  组件id INTEGER PRIMARY KEY,
  组件名称 TEXT NOT NULL,
  组件模板 TEXT NOT NULL DEFAULT ''
);
CREATE TABLE 配置名称表 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  配置名称 TEXT NOT NULL UNIQUE,
  是否当前配置 INTEGER DEFAULT 0
);
CREATE TABLE 配置项目表 (
  组件外键id值 INTEGER NOT NULL,
  组件对应值 TEXT,
  配置_fk_id INTEGER NOT NULL
);
CREATE INDEX 配置项目表_配置 ON 配置项目表 (配置_fk_id, 组件外键id值);
CREATE VIEW 配置视图表 AS
  SELECT 配置名称表.id AS 配置id, 配置名称表.配置名称 AS 配置名称, 配置名称表.是否当前配置 AS 是否当前配置,
         组件配置表.组件id AS 组件id, 组件配置表.组件名称 AS 组件名称, 组件配置表.组件模板 AS 组件模板,
         配置项目表.组件对应值 AS 组件对应值
  FROM 配置项目表
  JOIN 配置名称表 ON 配置项目表.配置_fk_id = 配置名称表.id
  JOIN 组件配置表 ON 配置项目表.组件外键id值 = 组件配置表.组件id;

-- 1. Title list: a few sample titles, not yet published.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (1, '标题列表框', replace(
'<data fieldname="">
<row><biaoti>304不锈钢保温杯 大容量商务真空杯 厂家直销可定制LOGO</biaoti><type></type><zhuangtai></zhuangtai></row>
<row><biaoti>纯棉加厚毛巾 酒店宾馆专用白毛巾 批发量大从优</biaoti><type></type><zhuangtai></zhuangtai></row>
<row><biaoti>家用多功能收纳箱 塑料加厚整理箱 现货批发</biaoti><type></type><zhuangtai></zhuangtai></row>
<row><biaoti>LED节能球泡灯 E27螺口高亮灯泡 工厂一件代发</biaoti><type></type><zhuangtai></zhuangtai></row>
<row><biaoti>户外折叠野餐垫 防水防潮加厚 礼品定制批发</biaoti><type></type><zhuangtai></zhuangtai></row>
</data>', char(10), char(13,10)));

-- 2. Content library: one HTML and one plain-text description, both checked; the first is
-- current; choice among all entries. Each uses every placeholder. Sentences are drawn without
-- their "。" and a loaded sentence pool also yields an empty sentence (the load ends the pool
-- with a line break after its last "。"), so a sentence stands on a line of its own instead of
-- being followed by "。": an empty draw then leaves an empty line, never "。。".
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (2, '内容编辑框', replace(
'<data select="1" contype="1">
<tab name="HTML产品描述" ID="1" checked="true" model="html" >' ||
replace(replace(replace(replace(replace(
'<p style="font-size:16px;"><strong>【插入标题】</strong></p>
<p>【随机段落】</p>
<ul>
<li>【随机句子】</li>
<li>【随机句子】</li>
</ul>
<p>同类热销：【随机标题】</p>
<p style="color:#006400;">【附加标签,联系方式】</p>
<p>【附加标签,售后服务】&nbsp;欢迎选购！</p>',
  '=', '%3D'), '<', '%3C'), '/>', '%2F%3E'), '>', '%3E'), '&nbsp;', '&amp;nbsp;') ||
'</tab>
<tab name="纯文本产品描述" ID="2" checked="true" model="text" >【插入标题】
【随机段落】
【随机句子】
【随机句子】
同类热销：【随机标题】
【附加标签,联系方式】
【附加标签,售后服务】</tab>
</data>', char(10), char(13,10)));

-- 3. Publish interval in seconds: 20 to 30, the least the boxes accept (they raise a start
-- below 20 and an end below 30 as soon as they are touched).
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (3, '发布间隔编辑框组', replace(
'<data>
<tab name="发布间隔起始_编辑框" value="20" />
<tab name="发布间隔结束_编辑框" value="30" />
</data>', char(10), char(13,10)));

-- 4. Image library: one current group with a few sample picture addresses, three per offer.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (4, '图片设置选项卡', replace(
'<data>
  <tab title="图片分组" regx="" minpic="1" maxpic="3">
    <tb checked="true" title="默认分组">
      <img checked="true">http://cbu01.alicdn.com/img/ibank/2024/101/001/sample-product-1.jpg</img>
      <img checked="true">http://cbu01.alicdn.com/img/ibank/2024/101/002/sample-product-2.jpg</img>
      <img checked="false">http://cbu01.alicdn.com/img/ibank/2024/101/003/sample-product-3.jpg</img>
      <img checked="false">http://cbu01.alicdn.com/img/ibank/2024/101/004/sample-product-4.jpg</img>
    </tb>
  </tab>
</data>', char(10), char(13,10)));

-- 5. Sentence and paragraph sources. The sentences travel as one line split at "。"; the
-- paragraphs are separated by empty lines. The sentence page is shown first.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (5, '段落设置选项卡', replace(
'<data>
<tab name="tab4_1" title="句子"checked="true" split="。" >
本公司坚持诚信经营，以质量求生存。所有产品均经过严格质检，品质有保障。工厂直供，省去中间环节，价格更实惠。支持来样定制，可按客户要求印制LOGO。现货充足，下单后四十八小时内发货。大货订单可享受阶梯优惠价格。提供正规发票，欢迎企业采购。全国多家物流合作，运输快捷安全。</tab>
<tab name="tab4_2" title="段落"checked="false" >
我们是一家集研发、生产、销售于一体的源头工厂，拥有多条现代化生产线和经验丰富的技术团队，年产能稳定，能够满足各类批量订单的需求。

产品选用优质原材料，每一道工序都有专人把关，出厂前逐件检验。我们相信，只有好的品质才能赢得长久的合作。

无论您是批发商、零售店还是企业采购，我们都提供灵活的起订量和贴心的服务。欢迎来电咨询，或直接下单体验。</tab>
</data>', char(10), char(13,10)));

-- 6. Input controls of the parameter page: none preset.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (6, '参数设置选项卡', replace(
'<data>
<tab>
</tab>
</data>', char(10), char(13,10)));

-- 7. Publish types. Type 1 posts to the marketplace offer form and is selected; types 2 to 4
-- have no addresses yet and stay disabled.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (7, '发布单选框组', replace(
'<data>
<tab name="fabuleixing1" checked="true" disabled="false" title="供应信息" model="html" weburl="http://offer.1688.com/offer/post/fill_product_info.htm" posturl="http://offer.1688.com/offer/post/fill_product_info.htm" postOK="恭喜您，信息发布成功" postmodel="true" />
<tab name="fabuleixing2" checked="false" disabled="true" title="求购信息" model="html" weburl="" posturl="" postOK="" postmodel="false" />
<tab name="fabuleixing3" checked="false" disabled="true" title="公司新闻" model="html" weburl="" posturl="" postOK="" postmodel="false" />
<tab name="fabuleixing4" checked="false" disabled="true" title="产品展示" model="html" weburl="" posturl="" postOK="" postmodel="false" />
</data>', char(10), char(13,10)));

-- 8. Title generator: the pattern and the three word lists.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (8, '标题设置选项卡', replace(
'<data format="从【字符1】火车站到【字符2】【字符3】">
<tab name="字符1_编辑框">
北京
上海
天津
厦门</tab>
<tab name="字符2_编辑框">
麦当劳
肯德基
家乐福</tab>
<tab name="字符3_编辑框">
要多久
要多长时间
远不远？
打的要多少钱？
坐公交要多久？
开车要多久？
有直达车吗？</tab>
</data>', char(10), char(13,10)));

-- 9. Login panel: the marketplace's form login, with no remembered account.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (9, '登录面板参数', replace(
'<data url="http://login.1688.com/member/signin.htm" loginOK="欢迎光临我的阿里" encode="gbk">
<username type="post" name="TPL_username" value="" />
<password type="post" name="TPL_password" value="" />
<verifycode type="post" name="TPL_checkcode" value="" verifyurl="" />
</data>', char(10), char(13,10)));

-- 10. Ranking page: stores nothing.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (10, '优化排名选项卡', '');

-- 11. Additional labels, used by the descriptions above. The contact label holds no contact
-- details: a seller who publishes the sample unedited must not advertise somebody else's name
-- and number, so it asks for the seller's own in words that show it is still to be filled in.
INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES (11, '附加标签', replace(
'<data>
<tab bz="联系方式">
（请在“段落设置”页的“附加标签”中把这里改成您的联系方式）</tab>
<tab bz="售后服务">
七天无理由退换，质量问题包退包换，批量采购另有优惠。</tab>
</data>', char(10), char(13,10)));

-- A first configuration, marked current, holding every template as its value, so a new user
-- starts with all of the above and can save the account into it.
INSERT INTO 配置名称表 (id, 配置名称, 是否当前配置) VALUES (1, '默认配置', 1);
INSERT INTO 配置项目表 (组件外键id值, 组件对应值, 配置_fk_id)
  SELECT 组件id, 组件模板, 1 FROM 组件配置表 ORDER BY 组件id;
COMMIT;
