-- Orvanta configuration database: schema and component templates.
-- The build turns this file into build/bin/dat.db.
PRAGMA journal_mode = DELETE;
BEGIN TRANSACTION;
CREATE TABLE 组件配置表 (
  组件id INTEGER PRIMARY KEY,
  组件名称 TEXT NOT NULL,
  组件模板 TEXT NOT NULL DEFAULT ''
);
CREATE TABLE 配置名称表 (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  配置名称 TEXT NOT NULL,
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

INSERT INTO 组件配置表 (组件id, 组件名称, 组件模板) VALUES
  (1, '标题列表框', '<data fieldname=""></data>'),
  (2, '内容编辑框', '<data select="0" contype="1"></data>'),
  (3, '发布间隔编辑框组', '<data></data>'),
  (4, '图片设置选项卡', '<data></data>'),
  (5, '段落设置选项卡', '<data></data>'),
  (6, '参数设置选项卡', '<data></data>'),
  (7, '发布单选框组', '<data></data>'),
  (8, '标题设置选项卡', '<data></data>'),
  (9, '登录面板参数', ''),
  (10, '优化排名选项卡', ''),
  (11, '附加标签', '<data></data>');
COMMIT;
